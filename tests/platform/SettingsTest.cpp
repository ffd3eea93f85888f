/*
 * Tests for platform::Settings: a key is looked up in the program's override, then its TOVIMAR_
 * environment variable, then the loaded settings file, then the caller's default. Number settings
 * are held to each row's range, with some rows also bounded by the settle limit or by the settle
 * limit less 1 s. Each bad value produces exactly one fault line naming key, value, source, range
 * and the value used. Settings files that cannot be taken yield one fault naming the file. A final
 * check bounds a script's limit plus its answer moment by the line's limit.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Settings.h"
#include "support/ScopedVariable.h"
#include "support/TempFiles.h"

using platform::Settings;
using tovimar::test::ScopedVariable;
using tovimar::test::TempDir;

namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and writes in binary, so the text reaches the file byte for byte.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// The name is TOVIMAR_ plus the key upper-cased, with dots and hyphens turned into underscores;
// camelCase is not split into words.
TEST(Settings, EnvironmentNameIsTheKeyUpperCasedWithSeparatorsAsUnderscores) {
    EXPECT_EQ(Settings::environmentName("api.host"), "TOVIMAR_API_HOST");
    EXPECT_EQ(Settings::environmentName("graph-api.key"), "TOVIMAR_GRAPH_API_KEY");
    EXPECT_EQ(Settings::environmentName("appStoreHost"), "TOVIMAR_APPSTOREHOST");
}

// Removing a higher source exposes the next one down. Loading a missing file drops the values from
// the file loaded before, so the default shows again and find reports nothing.
TEST(Settings, OverrideThenEnvironmentThenFileThenDefault) {
    TempDir dir;
    writeFile(dir / "settings.json", R"({"precedence.host": "from-file", "other": "x"})");
    Settings settings;
    settings.loadFile(dir / "settings.json");
    const std::string key = "precedence.host";

    EXPECT_EQ(settings.get(key, "default"), "from-file");

    ScopedVariable env("TOVIMAR_PRECEDENCE_HOST", "from-env");
    EXPECT_EQ(settings.get(key, "default"), "from-env");

    settings.set(key, "from-override");
    EXPECT_EQ(settings.get(key, "default"), "from-override");

    settings.unset(key);
    EXPECT_EQ(settings.get(key, "default"), "from-env");
    env.set(std::nullopt);
    EXPECT_EQ(settings.get(key, "default"), "from-file");
    settings.loadFile(dir / "missing.json");
    EXPECT_EQ(settings.get(key, "default"), "default");
    EXPECT_FALSE(settings.find(key).has_value());
}

// An empty string from the environment or an override is a value in its own right; it does not
// fall through to the default.
TEST(Settings, EmptyOverrideOrEnvironmentValueStillCounts) {
    Settings settings;
    ScopedVariable env("TOVIMAR_EMPTY_VALUE", "");
    EXPECT_EQ(settings.get("empty.value", "default"), "");
    settings.set("empty.value", "");
    EXPECT_EQ(settings.find("empty.value"), "");
}

// Bad syntax, a JSON array, an empty file and a non-string value all leave the key unset, so the
// default is returned.
TEST(Settings, BrokenSettingsFileLeavesTheDefaults) {
    TempDir dir;
    for (const std::string text : {"{broken", "[\"a\"]", "", "{\"broken.key\": true}"}) {
        SCOPED_TRACE(text);
        writeFile(dir / "settings.json", text);
        Settings settings;
        settings.loadFile(dir / "settings.json");
        EXPECT_EQ(settings.get("broken.key", "default"), "default");
    }
}

// While the Environment exists, Settings::current() reads settings.json from the Library folder
// under its home.
TEST(Settings, EnvironmentReadsTheSettingsFileInTheSandboxLibrary) {
    TempDir dir;
    writeFile(dir / "home/Library/settings.json", R"({"sandbox.host": "127.0.0.1:8080"})");
    platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
    EXPECT_EQ(Settings::current().get("sandbox.host", "default"), "127.0.0.1:8080");
}

// ---- settings that are numbers ----

// Every number setting, given each value a user may write by mistake, in each
// way a value is given: the value used stays in the setting's range (the end
// it passed, or the standard for what is not a number), and one fault says so,
// naming the key, the value, where it came from, the range and the value used.
TEST(NumberSettings, EverySettingHoldsEveryBadValueToItsRange) {
    TempDir dir;
    platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
    Settings& settings = env.settings();
    const fs::path file = dir / "settings.json";
    enum class Way { Override, Environment, FileText, FileNumber };
    struct Value {
        std::string text;
        std::optional<double> number;  // none: not a number
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Value> values = {
        {"-5", -5}, {"0", 0},       {"abc", {}},    {"nan", {}}, {"inf", inf}, {"5s", {}},
        {"", {}},   {"1e10", 1e10}, {"1e30", 1e30}, {"5", 5},    {"0.5", 0.5},
    };
    // The settle limit's own standard is used as the ceiling for rows bounded by it, because the
    // loop never sets the settle limit.
    const double settle = platform::numberSetting(platform::kSettleLimitSetting)->standard;
    for (const platform::NumberSetting& row : platform::numberSettings()) {
        const std::string key(row.key);
        // ToItsRange rows stop at their own most; ToTheSettleLimit rows stop at the lower of most
        // and the settle limit; the remaining rows stop at the lower of most and the settle limit
        // less 1 s.
        const double top = row.held == platform::SettingHeld::ToItsRange         ? row.most
                           : row.held == platform::SettingHeld::ToTheSettleLimit ? std::min(row.most, settle)
                                                                                 : std::min(row.most, settle - 1);
        // Byte and pixel counts are whole numbers, so a clamped value is floored: 2.9 becomes 2.
        const bool counts = row.unit == platform::SettingUnit::Bytes || row.unit == platform::SettingUnit::Pixels;
        for (const Way way : {Way::Override, Way::Environment, Way::FileText, Way::FileNumber}) {
            for (const Value& v : values) {
                // A JSON number cannot hold text or infinity, so those values are tried only as
                // text.
                if (way == Way::FileNumber && (!v.number || !std::isfinite(*v.number))) continue;
                SCOPED_TRACE(key + " = '" + v.text + "' given as way " + std::to_string(static_cast<int>(way)));
                std::optional<ScopedVariable> variable;
                // Clearing the override and loading a file that does not exist resets every
                // source, so one round's value cannot leak into the next.
                settings.unset(key);
                settings.loadFile(dir / "none.json");
                if (way == Way::Override) settings.set(key, v.text);
                if (way == Way::Environment) variable.emplace(Settings::environmentName(key), v.text);
                if (way == Way::FileText || way == Way::FileNumber) {
                    nlohmann::json object = nlohmann::json::object();
                    if (way == Way::FileText)
                        object[key] = v.text;
                    else
                        object[key] = *v.number;
                    writeFile(file, object.dump());
                    settings.loadFile(file);
                }
                std::optional<double> expected;
                bool fault = true;
                // Text that is not a number falls back to the row's standard, capped at the top; a
                // row whose standard is NaN has none and stays unset. Such text is always a fault.
                if (!v.number) {
                    if (!std::isnan(row.standard)) expected = std::min(row.standard, top);
                } else {
                    // A number is clamped to [least, top] and is a fault only if it lay outside:
                    // -5 rises to least, while 5 inside the range gives no fault.
                    expected = std::clamp(*v.number, row.least, top);
                    if (counts) expected = std::floor(*expected);
                    fault = *v.number < row.least || *v.number > top;
                }
                const std::optional<double> used = Settings::givenNumber(key);
                EXPECT_EQ(used, expected);
                if (used) {
                    EXPECT_TRUE(std::isfinite(*used));
                    EXPECT_GE(*used, row.least);
                    EXPECT_LE(*used, top);
                }
                const std::vector<std::string> faults = settings.faults();
                if (!fault) {
                    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
                    continue;
                }
                ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
                const std::string& line = faults.front();
                // A file number is shown as JSON writes it, which can differ from the text given.
                const std::string shown = way == Way::FileNumber ? nlohmann::json(*v.number).dump() : v.text;
                EXPECT_TRUE(line.starts_with(key + " is '" + shown + "' (")) << line;
                EXPECT_NE(line.find(platform::statedRange(row)), std::string::npos) << line;
                EXPECT_NE(line.find(v.number ? "): outside " : "): not a number ("), std::string::npos) << line;
                const std::string source = way == Way::Override      ? "(set by the program)"
                                           : way == Way::Environment ? "(from " + Settings::environmentName(key) + ")"
                                                                     : "(in " + file.string() + ")";
                EXPECT_NE(line.find(source), std::string::npos) << line;
                // The line ends with the formatted value used, or, for a row without a standard,
                // with the row's text for being unset.
                EXPECT_TRUE(line.ends_with(used ? "; " + platform::formatSettingNumber(*used) + " is used"
                                                : "; it counts as unset (" + std::string(row.whenUnset) + ")"))
                    << line;
            }
        }
        // The override is removed after each row so the next row starts from the settle limit's
        // standard.
        settings.unset(key);
    }
}

// The cases the program met, word for word: the values that were undefined
// behaviour (a day and 1e30 seconds, 1e30 bytes, an endless size), the reserve
// of 0 that became 64 MiB, and the waits held to the host's line limit.
TEST(NumberSettings, SayWhatTheyTookAndWhy) {
    TempDir dir;
    platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
    Settings& settings = env.settings();
    struct Case {
        std::vector<std::pair<std::string, std::string>> given;
        std::string key;
        std::optional<double> used;
        std::vector<std::string> faults;
    };
    // Each case sets its overrides, checks the number used and the exact faults, then unsets them.
    // With settle 1.5 below 2 s the script limit becomes half of it, 0.75; a settle of 'abc' falls
    // back to 30, so a script limit of 60 is held to 30 - 1 = 29.
    const std::vector<Case> cases = {
        {{{"host.settleSeconds", "1e10"}},
         "host.settleSeconds",
         86400,
         {"host.settleSeconds is '1e10' (set by the program): outside 0.2 to 86400 s; 86400 is used"}},
        {{{"web.scriptTimeoutSeconds", "1e30"}},
         "web.scriptTimeoutSeconds",
         29,
         {"web.scriptTimeoutSeconds is '1e30' (set by the program): outside 0.1 s to host.settleSeconds less 1 s, "
          "or half of it below 2 s, now 29 s; 29 is used"}},
        {{{"feeds.maxBytes", "1e30"}},
         "feeds.maxBytes",
         1073741824,
         {"feeds.maxBytes is '1e30' (set by the program): outside 1 to 1073741824 bytes; 1073741824 is used"}},
        {{{"images.maxBytes", "inf"}},
         "images.maxBytes",
         1073741824,
         {"images.maxBytes is 'inf' (set by the program): outside 1 to 1073741824 bytes; 1073741824 is used"}},
        {{{"images.maxBytes", "5 MB"}},
         "images.maxBytes",
         10485760,
         {"images.maxBytes is '5 MB' (set by the program): not a number (1 to 1073741824 bytes); 10485760 is used"}},
        {{{"recorder.freeSpaceReserveBytes", "0"}}, "recorder.freeSpaceReserveBytes", 0, {}},
        {{{"recorder.maxTakeBytes", "abc"}},
         "recorder.maxTakeBytes",
         std::nullopt,
         {"recorder.maxTakeBytes is 'abc' (set by the program): not a number (1 to 1125899906842624 bytes); it counts "
          "as unset (no cap)"}},
        {{{"web.pageTextBytes", "2.9"}}, "web.pageTextBytes", 2, {}},
        // A wait that holds a line: a standard past a shorter limit is held to it without a word.
        {{{"host.settleSeconds", "5"}}, "images.loadTimeout", 5, {}},
        {{{"host.settleSeconds", "5"}, {"appstore.lookupTimeout", "6"}},
         "appstore.lookupTimeout",
         5,
         {"appstore.lookupTimeout is '6' (set by the program): outside 0.1 s to host.settleSeconds, now 5 s; 5 is "
          "used"}},
        {{{"host.settleSeconds", "1.5"}}, "web.scriptTimeoutSeconds", 0.75, {}},
        {{{"host.settleSeconds", "abc"}, {"web.scriptTimeoutSeconds", "60"}},
         "web.scriptTimeoutSeconds",
         29,
         {"host.settleSeconds is 'abc' (set by the program): not a number (0.2 to 86400 s); 30 is used",
          "web.scriptTimeoutSeconds is '60' (set by the program): outside 0.1 s to host.settleSeconds less 1 s, or "
          "half of it below 2 s, now 29 s; 29 is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (const auto& [key, value] : c.given) settings.set(key, value);
        EXPECT_EQ(Settings::givenNumber(c.key), c.used);
        EXPECT_EQ(settings.faults(), c.faults);
        for (const auto& [key, value] : c.given) settings.unset(key);
    }
    // Asking for a key with no number-setting row is a logic error, not a quiet default.
    EXPECT_THROW(Settings::number("no.such.setting"), std::logic_error);
}

// Without an Environment the TOVIMAR_ variable is not consulted: both settings give their
// standards, 30 and 10.
TEST(NumberSettings, WithoutARunningAppAreTheirStandards) {
    ScopedVariable given("TOVIMAR_HOST_SETTLESECONDS", "5");
    EXPECT_EQ(Settings::number("host.settleSeconds"), 30);
    EXPECT_EQ(Settings::number("web.scriptTimeoutSeconds"), 10);
    EXPECT_EQ(Settings::givenNumber("recorder.maxTakeBytes"), std::nullopt);
    // A row with no standard has no number to fall back on.
    EXPECT_THROW(Settings::number("recorder.maxTakeBytes"), std::logic_error);
}

// The settings file is read as the app's small files are: what cannot be
// taken gives no setting and one fault that names the file, and nothing waits
// on it or reads it past its bound.
TEST(SettingsFile, WhatCannotBeTakenIsNamedOnce) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string fault;  // after the file's path
    };
    // Each case removes whatever the last left at the path (file, folder, FIFO or link), builds a
    // new kind of bad file, and expects exactly that one fault after the path.
    const std::vector<Case> cases = {
        {"broken JSON", [&] { writeFile(file, R"({"host.settleSeconds": )"); },
         " is not JSON (parse error at line 1, column 24: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal); no setting is read from it"},
        {"not an object", [&] { writeFile(file, R"(["host.settleSeconds", "5"])"); },
         " is JSON, but not an object; no setting is read from it"},
        {"a folder", [&] { fs::create_directory(file); }, " is a folder, not a file; no setting is read from it"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         " is not a regular file (a FIFO, a device or a socket); no setting is read from it"},
        {"/dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         " is not a regular file (a FIFO, a device or a socket); no setting is read from it"},
        {"too large", [&] { writeFile(file, "{\"host.settleSeconds\": \"5\"" + std::string(1 << 20, ' ') + "}"); },
         " is larger than 1048576 bytes; no setting is read from it"},
        {"a value of another kind", [&] { writeFile(file, R"({"host.settleSeconds": true, "web.engine": "x"})"); },
         ": host.settleSeconds is the boolean true, not a string or a number; it is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        c.make();
        Settings settings;
        settings.loadFile(file);
        EXPECT_EQ(settings.faults(), std::vector<std::string>{file.string() + c.fault});
        EXPECT_EQ(settings.find("host.settleSeconds"), std::nullopt);
    }
    // A file its owner may not read (the superuser reads anything).
    if (::geteuid() != 0) {
        fs::remove_all(file);
        writeFile(file, R"({"host.settleSeconds": "5"})");
        fs::permissions(file, fs::perms::none);
        Settings settings;
        settings.loadFile(file);
        EXPECT_EQ(settings.faults(),
                  std::vector<std::string>{file.string() + " cannot be read (Permission denied); no setting is "
                                                           "read from it"});
    }
    // A missing file is no fault; a number is a value as its text.
    Settings settings;
    settings.loadFile(dir / "missing.json");
    EXPECT_TRUE(settings.faults().empty());
    fs::remove_all(file);
    // The number 5 is stored as the text "5", the form find returns for every value.
    writeFile(file, R"({"host.settleSeconds": 5, "web.engine": "webkit"})");
    settings.loadFile(file);
    EXPECT_TRUE(settings.faults().empty());
    EXPECT_EQ(settings.find("host.settleSeconds"), "5");
    EXPECT_EQ(settings.find("web.engine"), "webkit");
}

// The app waits for its script's answer the script limit and the moment the
// page then gets to answer: a whole second where the line's limit leaves it,
// so that a short limit, which a busy machine reaches slowly, keeps its room;
// together never past the line's limit, whatever limit the range allows.
TEST(NumberSettings, AScriptsLimitAndItsAnswerMomentStayWithinTheLinesLimit) {
    // The answer moment is a whole second when the line's limit leaves room for it: (0.2, 30) and
    // (10, 30) give 1, and 1 + 1 fits in 2. With 0.5 within 1 only 0.5 is left, so 0.5 is given.
    EXPECT_EQ(platform::pageAnswerMoment(0.2, 30), 1);
    EXPECT_EQ(platform::pageAnswerMoment(10, 30), 1);
    EXPECT_EQ(platform::pageAnswerMoment(1, 2), 1);
    EXPECT_EQ(platform::pageAnswerMoment(0.5, 1), 0.5);
    // For each settle limit, every script limit up to the highest allowed plus its answer moment
    // must fit within the settle limit. With settle 1.5 the highest limit is 0.75, so 0.75 + 0.75
    // = 1.5. The 1e-9 allows for rounding in that sum.
    for (double settle : {0.2, 0.5, 1.0, 1.5, 2.0, 2.5, 4.0, 30.0, 86400.0}) {
        const double highest = platform::highestScriptLimit(settle);
        for (double limit : {0.1, 0.2, 0.5, 1.0, 1.5, 3.0, 29.0, highest}) {
            // Limits above the highest allowed for this settle limit are out of range, so they are
            // skipped.
            if (limit > highest) continue;
            EXPECT_LE(limit + platform::pageAnswerMoment(limit, settle), settle + 1e-9) << limit << " within " << settle;
            EXPECT_GT(platform::pageAnswerMoment(limit, settle), 0) << limit << " within " << settle;
        }
    }
}
