/*
 * Reads the page list out of the configuration file and searches the pages by name and by their
 * type's content. PageIndexBuilder takes the event parser's callbacks, gathers the characters of
 * each element and, at the end of a pageNewid or pageid element, splits them into the names or the
 * type ids, with each id swapped for its content element through PageTypeTable. FoldedPageIndex
 * takes those two lists and the configuration map and folds each type's content once, shared by
 * every page of that type. A search then folds only the query and checks each shared content at
 * most once.
 */
#include "menu/PageSearch.h"

#include <algorithm>
#include <map>

#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/text/TextSearch.h"

namespace tovimar {

namespace {

// The text a content value is searched as, folded for the search.
std::string foldedContent(const platform::OrderedJson& value) {
    // A string value is searched as its own text, any other value as its JSON text; text that
    // cannot be folded becomes empty instead of failing the index.
    const std::string text = value.is_string() ? value.get<std::string>() : platform::jsonText(value);
    return platform::foldedForSearch(text).value_or("");
}

}  // namespace

PageTypeTable PageTypeTable::standard() {
    // The two lists pair by position: the id at position i names the content element at the same
    // position, for example "video" to "Video" and "chatroom" to "chat".
    return {{"formbuilder", "video", "chatroom", "contact", "tools", "about", "qrcode", "textpage", "callme",
             "googleplus", "education", "survey", "blog", "rss", "scheduling", "eecommerce", "socialnetwork",
             "codepage", "editorpage"},
            {"Formbuilder", "Video", "chat", "contactUs", "brivanto", "aboutUs", "QR", "TextPage", "callMe",
             "Googleplus", "Education", "Survey", "Blog", "Rss", "Scheduling", "ecomm", "social", "codePage",
             "editorPage"}};
}

const std::string* PageTypeTable::contentElement(const std::string& typeId) const {
    // Scans only as far as the shorter list; the returned pointer points into replaceArr, so it is
    // usable only while this table lives and its lists are unchanged.
    for (std::size_t i = 0; i < originalArr.size() && i < replaceArr.size(); ++i)
        if (originalArr[i] == typeId) return &replaceArr[i];
    return nullptr;
}

// ---- the index ----

void PageIndexBuilder::didStartElement(platform::XmlParser&, const platform::XmlName&,
                                       const platform::XmlAttributes&) {
    // Each element start empties the buffer, so at an end it holds the characters since the last
    // start of any element, which for an element without children is exactly its text.
    currentStringValue.clear();
}

void PageIndexBuilder::foundCharacters(platform::XmlParser&, std::string_view text) {
    // Appended rather than assigned, because the parser may report one element's text in several
    // pieces.
    currentStringValue.append(text);
}

void PageIndexBuilder::didEndElement(platform::XmlParser&, const platform::XmlName& element) {
    const std::string name = element.qualifiedName();
    if (name == "pageNewid") {
        // A later pageNewid element replaces the names of an earlier one; the fields keep their
        // order, which is what pairs name i with type id i.
        searchPageNameArr = platform::splitFields(currentStringValue, ",");
    } else if (name == "pageid") {
        pageIDArr = platform::splitFields(currentStringValue, ",");
        // Each known id becomes its content element, the key its content is looked up under later;
        // an unknown id stays as it is. Example: "video,blog,xyz" becomes Video, Blog, xyz.
        for (auto& id : pageIDArr)
            if (const std::string* element = table_.contentElement(id)) id = *element;
    }
}

void PageIndexBuilder::build(const std::filesystem::path& file) {
    platform::XmlParser parser(platform::XmlFile{file});
    // CDATA sections are not part of the lists.
    parser.setReportsCDataSeparately(true);
    // The parse calls back into this builder, so the builder and the table it refers to must stay
    // alive until parse returns.
    parser.setDelegate(this);
    parser.parse();
}

// ---- the search ----

bool searchableQuery(std::string_view query) { return platform::utf16Length(query) >= 4; }

FoldedPageIndex::FoldedPageIndex(const std::vector<std::string>& names, const std::vector<std::string>& typeKeys,
                                 const std::optional<platform::OrderedJson>& root) {
    // Without a root map, pages_ and contents_ stay empty and search returns at its first check.
    if (!root || !root->is_object()) return;
    std::map<std::string, std::size_t> contentOfKey;
    std::map<std::string, std::size_t> pagesOfType;
    // Pages are counted per key before any content is built, so each Content gets its final
    // typeCount; a key listed twice counts twice.
    for (const auto& key : typeKeys) ++pagesOfType[key];
    pages_.resize(typeKeys.size());
    for (std::size_t i = 0; i < typeKeys.size(); ++i) {
        const std::string& key = typeKeys[i];
        auto value = root->find(key);
        // A key missing from the map leaves slot i empty, and search skips that page.
        if (value == root->end()) continue;
        auto known = contentOfKey.find(key);
        if (known == contentOfKey.end()) {
            Content c;
            c.whole = foldedContent(*value);
            if (value->is_array())
                for (const auto& entry : *value) c.entries.push_back(foldedContent(entry));
            else
                c.entries.push_back(c.whole);
            c.typeCount = pagesOfType[key];
            contents_.push_back(std::move(c));
            // Later pages of the same key reuse this index instead of folding the value again.
            // Example: keys Video, Blog, Video with only Video in the map give one Content with
            // typeCount 2, used by pages 0 and 2, while page 1 stays empty.
            known = contentOfKey.emplace(key, contents_.size() - 1).first;
        }
        Page& page = pages_[i].emplace();
        // With fewer names than keys, the remaining pages have no name and can match by content
        // only.
        if (i < names.size()) {
            page.name = names[i];
            page.foldedName = platform::foldedForSearch(names[i]).value_or("");
        }
        page.content = known->second;
    }
}

SearchCandidates FoldedPageIndex::search(std::string_view query) const {
    SearchCandidates out;
    if (pages_.empty()) return out;
    const auto q = platform::foldedForSearch(query);
    if (!q) return out;
    auto found = [&](const std::string& folded) { return folded.find(*q) != std::string::npos; };

    // Each content is searched once per search, however many pages share it:
    // a type of one page by its whole text, a type of k pages by the entries
    // among its first k (a page's name counts only when there is one).
    struct Hits {
        bool content = false;
        bool nameCounts = false;
    };
    std::vector<std::optional<Hits>> hits(contents_.size());
    auto hitsOf = [&](std::size_t c) -> const Hits& {
        if (!hits[c]) {
            const Content& content = contents_[c];
            Hits& h = hits[c].emplace();
            if (content.typeCount < 2) {
                h.content = found(content.whole);
                h.nameCounts = true;
            } else {
                // Example: a type with 2 pages whose value is a list of 5 entries is searched in
                // entries 0 and 1 only; an empty list gives lookedAt 0, so there is no content hit
                // and names of that type never count.
                const auto lookedAt = static_cast<std::ptrdiff_t>(std::min(content.typeCount, content.entries.size()));
                h.content = std::any_of(content.entries.begin(), content.entries.begin() + lookedAt, found);
                h.nameCounts = lookedAt > 0;
            }
        }
        return *hits[c];
    };

    // One candidate per page found: a page of a shared type is listed once,
    // however many of the type's entries hold the query.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i]) continue;
        const Page& page = *pages_[i];
        const Hits& h = hitsOf(page.content);
        // The content hit belongs to the type, so once it is set every page of that type is
        // listed; otherwise the page needs a name that is allowed to count and whose folded form
        // contains the query.
        if (!h.content && !(h.nameCounts && page.name && found(page.foldedName))) continue;
        out.searchPageNameSendArr.push_back(page.name.value_or(std::string()));
        // The index is the page's position in typeKeys as decimal text, such as "2", kept in step
        // with the name pushed just before; a page without a name gets an empty one.
        out.pagenewIDIndex.push_back(std::to_string(i));
    }
    return out;
}

SearchCandidates searchPages(const std::vector<std::string>& names, const std::vector<std::string>& typeKeys,
                             const std::optional<platform::OrderedJson>& root, std::string_view query) {
    // Folds the whole configuration for this one query; a FoldedPageIndex kept across searches
    // avoids that cost.
    return FoldedPageIndex(names, typeKeys, root).search(query);
}

SearchResults resultRows(const SearchCandidates& candidates) {
    return {candidates.searchPageNameSendArr, candidates.pagenewIDIndex};
}

}  // namespace tovimar
