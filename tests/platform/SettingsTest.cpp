#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/ScopedVariable.h"
#include "support/TempFiles.h"
#include "platform/core/Environment.h"
#include "platform/core/Settings.h"

using platform::Settings;
using tovimar::test::ScopedVariable;
using tovimar::test::TempDir;

namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(Settings, EnvironmentNameIsTheKeyUpperCasedWithSeparatorsAsUnderscores) {
    EXPECT_EQ(Settings::environmentName("api.host"), "TOVIMAR_API_HOST");
    EXPECT_EQ(Settings::environmentName("graph-api.key"), "TOVIMAR_GRAPH_API_KEY");
    EXPECT_EQ(Settings::environmentName("appStoreHost"), "TOVIMAR_APPSTOREHOST");
}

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

TEST(Settings, EmptyOverrideOrEnvironmentValueStillCounts) {
    Settings settings;
    ScopedVariable env("TOVIMAR_EMPTY_VALUE", "");
    EXPECT_EQ(settings.get("empty.value", "default"), "");
    settings.set("empty.value", "");
    EXPECT_EQ(settings.find("empty.value"), "");
}

TEST(Settings, BrokenSettingsFileLeavesTheDefaults) {
    TempDir dir;
    for (const std::string text : {"{broken", "[\"a\"]", "", "{\"broken.key\": 42}"}) {
        SCOPED_TRACE(text);
        writeFile(dir / "settings.json", text);
        Settings settings;
        settings.loadFile(dir / "settings.json");
        EXPECT_EQ(settings.get("broken.key", "default"), "default");
    }
}

TEST(Settings, EnvironmentReadsTheSettingsFileInTheSandboxLibrary) {
    TempDir dir;
    writeFile(dir / "home/Library/settings.json", R"({"sandbox.host": "127.0.0.1:8080"})");
    platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
    EXPECT_EQ(Settings::current().get("sandbox.host", "default"), "127.0.0.1:8080");
}

TEST(Settings, APositiveNumberSettingFallsBackUnlessItIsWhollyAPositiveNumber) {
    EXPECT_EQ(Settings::positiveNumber("number.key", 7), 7) << "no app is running";
    TempDir dir;
    platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
    struct Case {
        const char* text;  // null: unset
        double value;
    };
    for (const Case& c : {Case{nullptr, 7}, Case{"12.5", 12.5}, Case{"1e6", 1e6}, Case{"0", 7}, Case{"-3", 7},
                          Case{"", 7}, Case{"abc", 7}, Case{"5 MB", 7}, Case{"inf", 7}, Case{"nan", 7}}) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        if (c.text)
            Settings::current().set("number.key", c.text);
        else
            Settings::current().unset("number.key");
        EXPECT_EQ(Settings::positiveNumber("number.key", 7), c.value);
    }
}
