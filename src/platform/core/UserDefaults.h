#pragma once
// The user-defaults store: typed values under string keys, persisted in the
// app's Library/Preferences. A change is in memory at once and reaches the file
// at the end of the run-loop turn in which it happened, in one atomic write for
// all the changes of that turn (see StoreFile); `synchronize`, going to the
// background and termination write at once and wait for the disk. A kill loses
// at most the last turn's changes and never corrupts the store.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/StoreFile.h"

namespace platform {

using Json = nlohmann::json;

class UserDefaults {
public:
    // Opens (or starts) the store kept in `file`, whose writes end the turns of
    // `loop`; without a loop every change is written at once.
    explicit UserDefaults(std::filesystem::path file, RunLoop* loop = nullptr);
    // Writes what is still pending.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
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

    // Writes every change at once and waits for the disk. Returns whether the
    // store is on disk.
    bool synchronize();

    const std::filesystem::path& file() const { return store_.file(); }
    // Re-reads the file (as a fresh launch would); changes not yet written are dropped.
    void reload();
    // How many times the store was written.
    int writeCount() const { return store_.writeCount(); }

    // Test hook: the next write fails half-way, as if the process died mid-write.
    void failNextWriteForTesting() { store_.failNextWriteForTesting(); }

private:
    void changed() { store_.changed(); }
    std::string render() const;

    Json values_ = Json::object();
    StoreFile store_;  // after the values: it may write them when it goes
};

}  // namespace platform
