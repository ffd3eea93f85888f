#pragma once
// The user-defaults store: typed values under string keys, persisted in the
// app's Library/Preferences. Every change is written at once and atomically
// (temporary file, then rename), so a crash never loses or corrupts the store.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

class UserDefaults {
public:
    // Opens (or starts) the store kept in `file`.
    explicit UserDefaults(std::filesystem::path file);
    static UserDefaults& standard();

    // Values as stored. Binary data is held as a JSON binary value.
    std::optional<Json> objectForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;

    // A string value; numbers are not converted (the platform gives none for them).
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Booleans read like the platform reads them: a bool, a non-zero number, or a
    // string "YES"/"yes"/"true"/"TRUE" or a non-zero number string gives true.
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Lists of strings; a list holding anything else gives no value.
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;
    std::optional<Json> arrayForKey(const std::string& key) const;
    std::optional<Json> dictionaryForKey(const std::string& key) const;
    std::optional<std::vector<std::uint8_t>> dataForKey(const std::string& key) const;

    void setObject(const Json& value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setStringArray(const std::vector<std::string>& value, const std::string& key);
    void setData(const std::vector<std::uint8_t>& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Everything is already on disk; kept for callers that ask for it. Returns
    // whether the last write succeeded.
    bool synchronize();

    const std::filesystem::path& file() const { return file_; }
    // Re-reads the file (as a fresh launch would).
    void reload();

    // Test hook: the next write fails half-way, as if the process died mid-write.
    void failNextWriteForTesting() { failNextWrite_ = true; }

private:
    void persist();

    std::filesystem::path file_;
    Json values_ = Json::object();
    bool lastWriteOk_ = true;
    bool failNextWrite_ = false;
};

}  // namespace platform
