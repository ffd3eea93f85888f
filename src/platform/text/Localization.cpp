/*
 * Reads the "key" = "value"; table format into a map, and serves lookups that fall back to the key
 * itself. load keeps the table of the first language whose Localizable.strings readFile returns.
 * localized asks the current environment's table, or returns the key when there is no environment.
 */
#include "platform/text/Localization.h"

#include <cctype>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

// Reads one quoted string starting at s[i] == '"'; moves i past the closing quote.
bool readQuoted(const std::string& s, std::size_t& i, std::string& out) {
    // Fails without consuming anything unless s[i] is a quote.
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c == '\\' && i < s.size()) {
            char e = s[i++];
            switch (e) {
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                default: out.push_back(e); break;
            }
        } else {
            out.push_back(c);
        }
    }
    // An unterminated string fails, and the entry is dropped.
    return false;
}

void skipSpaceAndComments(const std::string& s, std::size_t& i) {
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            auto end = s.find("*/", i + 2);
            // A comment that is never closed swallows the rest of the text.
            i = end == std::string::npos ? s.size() : end + 2;
        } else {
            return;
        }
    }
}

}  // namespace

// Parsing stops at the first malformed entry, and the entries read before it are kept. The
// semicolon is optional.
std::map<std::string, std::string> Localization::parseStrings(const std::string& text) {
    std::map<std::string, std::string> table;
    // A byte-order mark that an editor may have put first is not part of the table.
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string key, value;
    for (;;) {
        skipSpaceAndComments(text, i);
        if (!readQuoted(text, i, key)) break;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '=') break;
        ++i;
        skipSpaceAndComments(text, i);
        if (!readQuoted(text, i, value)) break;
        skipSpaceAndComments(text, i);
        if (i < text.size() && text[i] == ';') ++i;
        // A key that appears twice keeps its later value.
        table[key] = value;
    }
    return table;
}

void Localization::load(const std::filesystem::path& bundleRoot, const std::vector<std::string>& languages) {
    // Cleared first, so when no language has a file the table stays empty and every lookup returns
    // its key.
    table_.clear();
    for (const auto& lang : languages) {
        if (auto text = readFile(bundleRoot / (lang + ".lproj") / "Localizable.strings")) {
            // Only the first language found is used; later languages do not fill in missing keys.
            table_ = parseStrings(*text);
            return;
        }
    }
}

std::string Localization::lookup(const std::string& key) const {
    auto it = table_.find(key);
    return it == table_.end() ? key : it->second;
}

std::string localized(const std::string& key) {
    if (!Environment::hasCurrent()) return key;
    return Environment::current().localization().lookup(key);
}

}  // namespace platform
