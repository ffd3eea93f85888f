#include "platform/core/Settings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"

namespace platform {

Settings& Settings::current() { return Environment::current().settings(); }

void Settings::loadFile(const std::filesystem::path& file) {
    file_ = nlohmann::json::object();
    if (auto text = readFile(file)) {
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_object()) file_ = std::move(parsed);
    }
}

std::string Settings::environmentName(const std::string& key) {
    std::string name = "TOVIMAR_";
    for (char c : key) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        else
            name.push_back('_');
    }
    return name;
}

std::optional<std::string> Settings::find(const std::string& key) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (const char* env = std::getenv(environmentName(key).c_str())) return std::string(env);
    if (auto it = file_.find(key); it != file_.end() && it->is_string()) return it->get<std::string>();
    return std::nullopt;
}

std::string Settings::get(const std::string& key, const std::string& defaultValue) const {
    return find(key).value_or(defaultValue);
}

double Settings::positiveNumber(const std::string& key, double fallback) {
    if (!Environment::hasCurrent()) return fallback;
    auto text = current().find(key);
    if (!text) return fallback;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    bool whole = end != text->c_str() && *end == '\0';
    return whole && std::isfinite(value) && value > 0 ? value : fallback;
}

void Settings::set(const std::string& key, const std::string& value) { overrides_[key] = value; }
void Settings::unset(const std::string& key) { overrides_.erase(key); }

}  // namespace platform
