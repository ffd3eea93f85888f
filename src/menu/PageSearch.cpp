#include "menu/PageSearch.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/text/TextSearch.h"

namespace tovimar {

namespace {

// The text a content value is searched as, folded for the search.
std::string foldedContent(const platform::OrderedJson& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : platform::jsonText(value);
    return platform::foldedForSearch(text).value_or("");
}

// What one type's content gives the search, computed once per search.
struct TypeContent {
    std::string whole;                // the whole value
    std::vector<std::string> entries;  // each entry of a list (a single value: itself)
};

TypeContent contentOf(const platform::OrderedJson& value) {
    TypeContent c;
    c.whole = foldedContent(value);
    if (value.is_array())
        for (const auto& entry : value) c.entries.push_back(foldedContent(entry));
    else
        c.entries.push_back(c.whole);
    return c;
}

}  // namespace

PageTypeTable PageTypeTable::standard() {
    return {{"formbuilder", "video", "chatroom", "contact", "tools", "about", "qrcode", "textpage", "callme",
             "googleplus", "education", "survey", "blog", "rss", "scheduling", "eecommerce", "socialnetwork",
             "codepage", "editorpage"},
            {"Formbuilder", "Video", "chat", "contactUs", "brivanto", "aboutUs", "QR", "TextPage", "callMe",
             "Googleplus", "Education", "Survey", "Blog", "Rss", "Scheduling", "ecomm", "social", "codePage",
             "editorPage"}};
}

const std::string* PageTypeTable::contentElement(const std::string& typeId) const {
    for (std::size_t i = 0; i < originalArr.size() && i < replaceArr.size(); ++i)
        if (originalArr[i] == typeId) return &replaceArr[i];
    return nullptr;
}

// ---- the index ----

void PageIndexBuilder::didStartElement(platform::XmlParser&, const platform::XmlName&,
                                       const platform::XmlAttributes&) {
    currentStringValue.clear();
}

void PageIndexBuilder::foundCharacters(platform::XmlParser&, std::string_view text) {
    currentStringValue.append(text);
}

void PageIndexBuilder::didEndElement(platform::XmlParser&, const platform::XmlName& element) {
    const std::string name = element.qualifiedName();
    if (name == "pageNewid") {
        searchPageNameArr = platform::splitFields(currentStringValue, ",");
    } else if (name == "pageid") {
        pageIDArr = platform::splitFields(currentStringValue, ",");
        for (auto& id : pageIDArr)
            if (const std::string* element = table_.contentElement(id)) id = *element;
    }
}

void PageIndexBuilder::build(const std::filesystem::path& file) {
    platform::XmlParser parser(platform::XmlFile{file});
    // CDATA sections are not part of the lists.
    parser.setReportsCDataSeparately(true);
    parser.setDelegate(this);
    parser.parse();
}

// ---- the search ----

bool searchableQuery(std::string_view query) { return platform::utf16Length(query) >= 4; }

SearchCandidates searchPages(const std::vector<std::string>& names, const std::vector<std::string>& typeKeys,
                             const std::optional<platform::OrderedJson>& root, std::string_view query) {
    SearchCandidates out;
    if (!root || !root->is_object()) return out;
    const auto q = platform::foldedForSearch(query);
    if (!q) return out;
    auto found = [&](const std::string& folded) { return folded.find(*q) != std::string::npos; };

    std::map<std::string, TypeContent> contents;
    for (std::size_t i = 0; i < typeKeys.size(); ++i) {
        const std::string& key = typeKeys[i];
        auto value = root->find(key);
        if (value == root->end()) continue;
        auto cached = contents.find(key);
        if (cached == contents.end()) cached = contents.emplace(key, contentOf(*value)).first;
        const TypeContent& content = cached->second;

        const std::string* name = i < names.size() ? &names[i] : nullptr;
        const bool nameFound = name && found(platform::foldedForSearch(*name).value_or(""));
        auto append = [&] {
            out.searchPageNameSendArr.push_back(name ? *name : std::string());
            out.pagenewIDIndex.push_back(std::to_string(i));
        };
        const auto k = static_cast<std::size_t>(std::count(typeKeys.begin(), typeKeys.end(), key));
        if (k < 2) {
            if (found(content.whole) || nameFound) append();
            continue;
        }
        // Only the entries that exist among the type's first k.
        for (std::size_t j = std::min(k, content.entries.size()); j-- > 0;)
            if (found(content.entries[j]) || nameFound) append();
    }
    return out;
}

SearchResults resultRows(const SearchCandidates& candidates) {
    SearchResults rows;
    std::set<std::string> formed;
    for (std::size_t i = 0; i < candidates.searchPageNameSendArr.size() && i < candidates.pagenewIDIndex.size(); ++i) {
        const std::string& name = candidates.searchPageNameSendArr[i];
        const std::string& index = candidates.pagenewIDIndex[i];
        if (!formed.insert(name + " " + index).second) continue;
        rows.searchPageName.push_back(name);
        rows.searchPageIndexArr.push_back(index);
    }
    return rows;
}

}  // namespace tovimar
