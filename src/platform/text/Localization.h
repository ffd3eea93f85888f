#pragma once
// The localisation lookup: English text as the key, the text in the user's
// language as the value, from the bundle's `<lang>.lproj/Localizable.strings`
// table when there is one; otherwise the key itself.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {

class Localization {
public:
    Localization() = default;
    // Loads the table for the first of `languages` that the bundle has.
    void load(const std::filesystem::path& bundleRoot, const std::vector<std::string>& languages);
    std::string lookup(const std::string& key) const;
    // Parses the "key" = "value"; table format (comments and escapes allowed).
    static std::map<std::string, std::string> parseStrings(const std::string& text);

private:
    std::map<std::string, std::string> table_;
};

// The current environment's lookup of `key`.
std::string localized(const std::string& key);

}  // namespace platform
