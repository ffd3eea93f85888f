#include "platform/services/BackupExclusion.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Sandbox.h"

namespace platform {

namespace {

std::filesystem::path marksFile() { return Sandbox::current().library() / "backup-exclusions.json"; }

// The item's path relative to the sandbox home, when it lies inside it.
std::optional<std::string> relativeToHome(const std::filesystem::path& item) {
    std::error_code ec;
    auto home = std::filesystem::weakly_canonical(Sandbox::current().home(), ec);
    if (ec) return std::nullopt;
    auto full = std::filesystem::weakly_canonical(item, ec);
    if (ec) return std::nullopt;
    auto rel = full.lexically_relative(home);
    if (rel.empty()) return std::nullopt;
    if (rel == ".") return std::string(".");
    if (*rel.begin() == "..") return std::nullopt;
    return rel.generic_string();
}

nlohmann::json loadMarks() {
    if (auto text = readFile(marksFile())) {
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_array()) return parsed;
    }
    return nlohmann::json::array();
}

}  // namespace

bool setExcludedFromBackup(const std::filesystem::path& item, bool excluded, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(item, ec)) {
        if (error) *error = "The file \"" + item.filename().string() + "\" couldn't be found.";
        return false;
    }
    auto rel = relativeToHome(item);
    if (!rel) {
        if (error) *error = "The item is outside the app's sandbox.";
        return false;
    }
    auto marks = loadMarks();
    nlohmann::json updated = nlohmann::json::array();
    for (const auto& m : marks)
        if (m.is_string() && m.get<std::string>() != *rel) updated.push_back(m);
    if (excluded) updated.push_back(*rel);
    if (!writeFileAtomically(marksFile(), updated.dump())) {
        if (error) *error = "The backup marks cannot be written.";
        return false;
    }
    return true;
}

bool isExcludedFromBackup(const std::filesystem::path& item) {
    auto rel = relativeToHome(item);
    if (!rel) return false;
    for (const auto& m : loadMarks())
        if (m.is_string() && m.get<std::string>() == *rel) return true;
    return false;
}

}  // namespace platform
