/*
 * Finds the link that a simple CSS selector picks out of an HTML string, and resolves a link
 * against a page address. The selector is parsed once into a compound Selector. The HTML is then
 * scanned from each '<': comments are skipped, each start tag is read with its attributes and
 * tested, and the bodies of script, style, textarea and title are jumped over. The first matching
 * start tag decides the result: its href when it is an a element that has one, otherwise nothing.
 * resolveLink makes a relative href absolute only when the base has a "//" authority.
 */
#include "platform/ui/PageLinks.h"

#include <cctype>
#include <map>
#include <string_view>
#include <vector>

#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"

namespace platform::ui {

namespace {

// Bytes of 0x80 and above count as name characters, so UTF-8 names pass as they are.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector: element name, ids, classes and attribute tests.
struct Selector {
    std::string element;  // lower case; empty: any
    // Each listed id must equal the tag's id, so two different ids never match one tag.
    std::vector<std::string> ids;
    // Each class must be a whole word of the class attribute, compared case-sensitively.
    std::vector<std::string> classes;
    // A missing value means the attribute need only be present.
    std::vector<std::pair<std::string, std::optional<std::string>>> attributes;  // name (lower case), value
};

// Returns nothing and leaves i unchanged when no name character is at i.
std::optional<std::string> readName(std::string_view text, std::size_t& i) {
    std::size_t start = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    if (i == start) return std::nullopt;
    return std::string(text.substr(start, i - start));
}

// Example: a.next[rel=next] gives element a, class next and attribute rel with value next. A space
// or '>' hits the final branch and refuses the whole selector.
std::optional<Selector> parseSelector(std::string_view text) {
    Selector s;
    std::size_t i = 0;
    // A leading '*' is skipped, leaving the element empty so any name matches.
    if (i < text.size() && text[i] == '*') ++i;
    if (i < text.size() && isNameChar(text[i])) s.element = asciiLower(*readName(text, i));
    while (i < text.size()) {
        char c = text[i++];
        if (c == '#' || c == '.') {
            auto name = readName(text, i);
            if (!name) return std::nullopt;
            (c == '#' ? s.ids : s.classes).push_back(*name);
        } else if (c == '[') {
            auto name = readName(text, i);
            if (!name) return std::nullopt;
            std::optional<std::string> value;
            // Without '=' the value stays absent, making this a presence test.
            if (i < text.size() && text[i] == '=') {
                ++i;
                if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                    char quote = text[i++];
                    std::size_t end = text.find(quote, i);
                    if (end == std::string_view::npos) return std::nullopt;
                    value = std::string(text.substr(i, end - i));
                    i = end + 1;
                } else {
                    // An unquoted value runs to the next ']', spaces included.
                    std::size_t end = text.find(']', i);
                    if (end == std::string_view::npos) return std::nullopt;
                    value = std::string(text.substr(i, end - i));
                    i = end;
                }
            }
            if (i >= text.size() || text[i] != ']') return std::nullopt;
            ++i;
            s.attributes.emplace_back(asciiLower(*name), value);
        } else {
            return std::nullopt;  // combinators, pseudo-classes and the like
        }
    }
    // A selector that tests nothing, such as "*" alone, is refused.
    if (s.element.empty() && s.ids.empty() && s.classes.empty() && s.attributes.empty()) return std::nullopt;
    return s;
}

// A start tag: its name (lower case) and attributes (names lower case, values decoded).
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// Reads the start tag whose "<" is at text[i]; `i` moves past its ">".
std::optional<Tag> readTag(std::string_view text, std::size_t& i) {
    // The name must follow '<' directly, so end tags, declarations starting "<!" and a '<' before
    // a space give no tag.
    std::size_t j = i + 1;
    auto name = readName(text, j);
    if (!name) return std::nullopt;
    Tag tag{asciiLower(*name), {}};
    while (j < text.size() && text[j] != '>') {
        // Spaces and slashes between attributes are skipped, so <br/> reads as a start tag.
        if (std::isspace(static_cast<unsigned char>(text[j])) || text[j] == '/') {
            ++j;
            continue;
        }
        std::size_t start = j;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '=' &&
               text[j] != '>' && text[j] != '/')
            ++j;
        // Names are lower-cased and end at whitespace, '=', '>' or '/'.
        std::string attribute = asciiLower(text.substr(start, j - start));
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        std::string value;
        if (j < text.size() && text[j] == '=') {
            ++j;
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
            if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
                char quote = text[j++];
                std::size_t end = text.find(quote, j);
                // An unclosed quote takes the rest of the text; j then lies past the end, which
                // ends the loop.
                if (end == std::string_view::npos) end = text.size();
                value = std::string(text.substr(j, end - j));
                j = end + 1;
            } else {
                // An unquoted value stops at whitespace or '>' but keeps slashes, as in href=/a/b.
                std::size_t vstart = j;
                while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '>') ++j;
                value = std::string(text.substr(vstart, j - vstart));
            }
        }
        // The first of two attributes of one name counts, as in a browser.
        if (!attribute.empty()) tag.attributes.emplace(attribute, decodeHtmlCharacterReferences(value));
    }
    // A tag with no '>' uses up the rest of the text.
    i = j < text.size() ? j + 1 : text.size();
    return tag;
}

// Splits the list at whitespace and compares whole words: "btn next" holds next, but "nextpage"
// does not.
bool hasWord(const std::string& list, const std::string& word) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && std::isspace(static_cast<unsigned char>(list[i]))) ++i;
        std::size_t start = i;
        while (i < list.size() && !std::isspace(static_cast<unsigned char>(list[i]))) ++i;
        if (i > start && list.compare(start, i - start, word) == 0) return true;
    }
    return false;
}

bool matches(const Selector& s, const Tag& tag) {
    auto attribute = [&tag](const std::string& name) -> const std::string* {
        auto found = tag.attributes.find(name);
        return found == tag.attributes.end() ? nullptr : &found->second;
    };
    // Element names are lower case on both sides; ids, classes and attribute values are compared
    // exactly.
    if (!s.element.empty() && s.element != tag.name) return false;
    for (const auto& id : s.ids) {
        const std::string* value = attribute("id");
        if (!value || *value != id) return false;
    }
    for (const auto& cls : s.classes) {
        const std::string* value = attribute("class");
        if (!value || !hasWord(*value, cls)) return false;
    }
    for (const auto& [name, expected] : s.attributes) {
        const std::string* value = attribute(name);
        if (!value || (expected && *value != *expected)) return false;
    }
    return true;
}

// Moves `i` past the element whose text is not markup (script, style...).
void skipRawText(std::string_view text, const std::string& name, std::size_t& i) {
    // Searches a lower-cased copy so </SCRIPT> ends <script>. i is left on the closing tag's '<',
    // which the main loop steps past as a non-start tag. Without this, text such as a<b inside a
    // script would be read as a tag b.
    std::string lower = asciiLower(text.substr(i));
    std::size_t end = lower.find("</" + name);
    i = end == std::string::npos ? text.size() : i + end;
}

}  // namespace

std::optional<std::string> findLinkTarget(const std::string& html, const std::string& selector) {
    auto wanted = parseSelector(selector);
    if (!wanted) return std::nullopt;
    std::string_view text = html;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        // Skips a comment whole; one never closed ends the scan.
        if (text.compare(i, 4, "<!--") == 0) {
            std::size_t end = text.find("-->", i + 4);
            i = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        auto tag = readTag(text, i);
        if (!tag) {
            // Not a start tag, so step one character and look for the next '<'.
            ++i;
            continue;
        }
        if (matches(*wanted, *tag)) {
            auto href = tag->attributes.find("href");
            // The first match decides: a matching element that is not an a with href gives no
            // result, and the scan stops.
            if (tag->name != "a" || href == tag->attributes.end()) return std::nullopt;
            return href->second;
        }
        // Checked after matching, so these elements can still match while their contents are
        // jumped over.
        if (tag->name == "script" || tag->name == "style" || tag->name == "textarea" || tag->name == "title")
            skipRawText(text, tag->name, i);
    }
    return std::nullopt;
}

std::string resolveLink(const std::string& base, const std::string& href) {
    // An address without a host part ("about:blank") has nothing to read a path against.
    auto parsed = Url::parse(base);
    // Also refused when the scheme is not followed by "//" in the base itself; a five-letter
    // scheme needs "//" at characters 6 and 7. A reference that cannot be resolved comes back
    // unchanged.
    if (!parsed || parsed->scheme().empty() || base.compare(parsed->scheme().size() + 1, 2, "//") != 0) return href;
    return resolveUrlReference(base, href).value_or(href);
}

}  // namespace platform::ui
