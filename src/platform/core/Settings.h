#pragma once
// One settings object for every outside host and key. A value comes from, in
// order: an override set in code (tests), the environment variable
// TOVIMAR_<KEY> (key upper-cased, dots and dashes as underscores), the settings
// file `settings.json` in the sandbox's Library folder, then the default the
// caller names. Settings that are numbers are read through number(), held to
// the ranges of their table (NumberSettings.h).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct NumberSetting;

class Settings {
public:
    Settings() = default;
    static Settings& current();

    // Reads the settings file: a JSON object whose values are strings or
    // numbers, read as the app's small files are (SmallFile.h). A file that
    // cannot be taken gives no setting; what was wrong with it is kept for
    // faults().
    void loadFile(const std::filesystem::path& file);
    std::string get(const std::string& key, const std::string& defaultValue) const;
    // A value of the settings file that is a number is found as its JSON text.
    std::optional<std::string> find(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    void unset(const std::string& key);

    // The number setting `key` of the running app (a row of numberSettings();
    // any other key is the program's mistake and throws std::logic_error):
    // the value given, held to the row's range; the row's standard, held the
    // same way, when none is given, when it is not a number, and when no app
    // is running. A row with no standard is read through givenNumber (a
    // logic_error here).
    static double number(std::string_view key);
    // The same for a setting that may have no standard: none when no value
    // (or no number) is given and the row has none.
    static std::optional<double> givenNumber(std::string_view key);

    // What the given settings have wrong, one line each: the settings file
    // that cannot be taken, each of its values that is neither a string nor a
    // number, and each number setting whose value is not a number or lies
    // outside its range, with where the value came from, the range and the
    // value used instead.
    std::vector<std::string> faults() const;

    static std::string environmentName(const std::string& key);

private:
    enum class Source { Program, Environment, File };
    struct Given {
        std::string text;
        Source source;
    };
    std::optional<Given> given(const std::string& key) const;
    // Where a value came from, as a fault names it.
    std::string sourceText(const std::string& key, Source source) const;
    // The value used for `row`, and the fault of the value given (empty
    // when there is none).
    struct Reading {
        std::optional<double> used;
        std::string fault;
    };
    Reading read(const NumberSetting& row) const;

    std::map<std::string, std::string> overrides_;
    nlohmann::json file_ = nlohmann::json::object();
    std::filesystem::path filePath_;
    std::vector<std::string> fileFaults_;
};

}  // namespace platform
