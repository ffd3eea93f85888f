#pragma once
// One settings object for every outside host and key. A value comes from, in
// order: an override set in code (tests), the environment variable
// TOVIMAR_<KEY> (key upper-cased, dots and dashes as underscores), the settings
// file `settings.json` in the sandbox's Library folder, then the default the
// caller names. Tests point every host at loopback through overrides.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Settings {
public:
    Settings() = default;
    static Settings& current();

    void loadFile(const std::filesystem::path& file);
    std::string get(const std::string& key, const std::string& defaultValue) const;
    std::optional<std::string> find(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    void unset(const std::string& key);
    // The setting `key` of the running app as a positive finite number (sizes,
    // counts, seconds): `fallback` when it is unset, not wholly a number, not
    // above zero, and when no app is running.
    static double positiveNumber(const std::string& key, double fallback);

    static std::string environmentName(const std::string& key);

private:
    std::map<std::string, std::string> overrides_;
    nlohmann::json file_ = nlohmann::json::object();
};

}  // namespace platform
