#include "platform/ui/PageLinks.h"

#include <cctype>
#include <map>
#include <string_view>
#include <vector>

#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"

namespace platform::ui {

namespace {

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector: element name, ids, classes and attribute tests.
struct Selector {
    std::string element;  // lower case; empty: any
    std::vector<std::string> ids;
    std::vector<std::string> classes;
    std::vector<std::pair<std::string, std::optional<std::string>>> attributes;  // name (lower case), value
};

std::optional<std::string> readName(std::string_view text, std::size_t& i) {
    std::size_t start = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    if (i == start) return std::nullopt;
    return std::string(text.substr(start, i - start));
}

std::optional<Selector> parseSelector(std::string_view text) {
    Selector s;
    std::size_t i = 0;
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
            if (i < text.size() && text[i] == '=') {
                ++i;
                if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                    char quote = text[i++];
                    std::size_t end = text.find(quote, i);
                    if (end == std::string_view::npos) return std::nullopt;
                    value = std::string(text.substr(i, end - i));
                    i = end + 1;
                } else {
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
    std::size_t j = i + 1;
    auto name = readName(text, j);
    if (!name) return std::nullopt;
    Tag tag{asciiLower(*name), {}};
    while (j < text.size() && text[j] != '>') {
        if (std::isspace(static_cast<unsigned char>(text[j])) || text[j] == '/') {
            ++j;
            continue;
        }
        std::size_t start = j;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '=' &&
               text[j] != '>' && text[j] != '/')
            ++j;
        std::string attribute = asciiLower(text.substr(start, j - start));
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        std::string value;
        if (j < text.size() && text[j] == '=') {
            ++j;
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
            if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
                char quote = text[j++];
                std::size_t end = text.find(quote, j);
                if (end == std::string_view::npos) end = text.size();
                value = std::string(text.substr(j, end - j));
                j = end + 1;
            } else {
                std::size_t vstart = j;
                while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '>') ++j;
                value = std::string(text.substr(vstart, j - vstart));
            }
        }
        // The first of two attributes of one name counts, as in a browser.
        if (!attribute.empty()) tag.attributes.emplace(attribute, decodeHtmlCharacterReferences(value));
    }
    i = j < text.size() ? j + 1 : text.size();
    return tag;
}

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
    std::string lower = asciiLower(text.substr(i));
    std::size_t end = lower.find("</" + name);
    i = end == std::string::npos ? text.size() : i + end;
}

// The scheme of `href`, when it has one ("mailto:", "torch:").
bool hasScheme(const std::string& href) {
    if (href.empty() || !std::isalpha(static_cast<unsigned char>(href[0]))) return false;
    for (char c : href) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// "." and ".." steps of a path taken out.
std::string withoutDotSteps(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(i, slash - i);
        bool last = slash == path.size();
        if (part == "..") {
            if (parts.size() > 1) parts.pop_back();
            if (last) parts.emplace_back();
        } else if (part == ".") {
            if (last) parts.emplace_back();
        } else {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
    return out;
}

}  // namespace

std::optional<std::string> findLinkTarget(const std::string& html, const std::string& selector) {
    auto wanted = parseSelector(selector);
    if (!wanted) return std::nullopt;
    std::string_view text = html;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (text.compare(i, 4, "<!--") == 0) {
            std::size_t end = text.find("-->", i + 4);
            i = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        auto tag = readTag(text, i);
        if (!tag) {
            ++i;
            continue;
        }
        if (matches(*wanted, *tag)) {
            auto href = tag->attributes.find("href");
            if (tag->name != "a" || href == tag->attributes.end()) return std::nullopt;
            return href->second;
        }
        if (tag->name == "script" || tag->name == "style" || tag->name == "textarea" || tag->name == "title")
            skipRawText(text, tag->name, i);
    }
    return std::nullopt;
}

std::string resolveLink(const std::string& base, const std::string& href) {
    if (hasScheme(href)) return href;
    auto parsed = Url::parse(base);
    if (!parsed || parsed->scheme().empty()) return href;
    const std::string& raw = base;
    std::string scheme = parsed->scheme();
    // Where the authority ends and the path begins in the base address.
    std::size_t afterScheme = scheme.size() + 1;
    // An address without a host part ("about:blank") has nothing to read a path against.
    if (raw.compare(afterScheme, 2, "//") != 0) return href;
    std::size_t pathStart = raw.find_first_of("/?#", afterScheme + 2);
    if (pathStart == std::string::npos) pathStart = raw.size();
    std::string origin = raw.substr(0, pathStart);
    std::size_t pathEnd = raw.find_first_of("?#", pathStart);
    if (pathEnd == std::string::npos) pathEnd = raw.size();
    std::string path = raw.substr(pathStart, pathEnd - pathStart);
    if (href.empty()) return raw.substr(0, raw.find('#'));
    if (href.rfind("//", 0) == 0) return scheme + ":" + href;
    if (href[0] == '#') return raw.substr(0, raw.find('#')) + href;
    if (href[0] == '?') return origin + path + href;
    // The path part of href, and what follows it (query, fragment).
    std::size_t hrefPathEnd = href.find_first_of("?#");
    if (hrefPathEnd == std::string::npos) hrefPathEnd = href.size();
    std::string hrefPath = href.substr(0, hrefPathEnd);
    std::string rest = href.substr(hrefPathEnd);
    std::string merged;
    if (hrefPath[0] == '/')
        merged = hrefPath;
    else
        merged = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + hrefPath;
    if (merged.empty() || merged[0] != '/') merged = "/" + merged;
    return origin + withoutDotSteps(merged) + rest;
}

}  // namespace platform::ui
