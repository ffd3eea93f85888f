// Numbers read and written the same under a locale that writes 2.5 as "2,5"
// (the live engine's toolkit sets the C library's locale from LANG): the
// text helpers on a thread that runs under it, and the host's runs of every
// example under it on the recording engine (the live engine's are in
// tests/webkit), which give the transcripts of the C locale.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/PageCall.h"
#include "platform/core/Recorder.h"
#include "platform/text/TextPieces.h"
#include "support/CommaLocale.h"
#include "support/ExampleRuns.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

// The locale is what the tests take it for: the C library writes 2.5 as "2,5" under it.
TEST(CommaLocale, WritesADecimalComma) {
    char text[16] = {0};
    withCommaNumbers([&] { std::snprintf(text, sizeof text, "%.1f", 2.5); });
    EXPECT_STREQ(text, "2,5");
}

TEST(CommaLocale, NumbersAreReadWithAPoint) {
    withCommaNumbers([] {
        EXPECT_EQ(platform::parseNumber("2.5"), 2.5);
        EXPECT_EQ(platform::parseNumber("-120.25"), -120.25);
        EXPECT_EQ(platform::parseNumber("2,5"), std::nullopt);
        std::size_t used = 0;
        EXPECT_EQ(platform::leadingNumber("38.5 north", &used), 38.5);
        EXPECT_EQ(used, 4u);
        EXPECT_EQ(platform::leadingNumber("8.1.2"), 8.1);
    });
}

TEST(CommaLocale, NumbersAreWrittenWithAPoint) {
    withCommaNumbers([] {
        EXPECT_EQ(platform::formatNumber(38.5), "38.500000");
        EXPECT_EQ(platform::formatNumber(-120.2, 2), "-120.20");
        EXPECT_EQ(platform::formatNumber(0.25, 0), "0");
        EXPECT_EQ(platform::formatShortNumber(1.5), "1.5");
        EXPECT_EQ(platform::formatShortNumber(1e-7), "1e-07");
        EXPECT_EQ(platform::transcriptLine({"call", "x()", 0.5}), "[   0.5s] call     x()");
        EXPECT_EQ(pageCall("setLocation(%f, %f)", 38.5, -120.2).text(), "setLocation(38.500000, -120.200000)");
    });
}

// What printf writes in the C locale, for values printf and the helpers may round differently.
TEST(CommaLocale, NumbersAreWrittenAsPrintfWritesThemInTheCLocale) {
    for (double v : {0.0, -0.0, 0.5, 1.25, 2.675, 1e-7, 123456789.125, -3.14159265, 1e21, 0.1 + 0.2}) {
        for (int decimals : {0, 1, 2, 3, 6}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            EXPECT_EQ(platform::formatNumber(v, decimals), expected) << v << " " << decimals;
        }
        char shortForm[64];
        std::snprintf(shortForm, sizeof shortForm, "%g", v);
        EXPECT_EQ(platform::formatShortNumber(v), shortForm) << v;
    }
}

// The examples run under the locale: in `make test` those that show numbers
// the app reads or writes (coordinates, prices, distances, the reader's
// scroll, feed dates; every example shows times), TOVIMAR_EVERY_EXAMPLE=1
// every example. The live engine's runs of every example are in
// tests/live-session.
bool runUnderTheLocale(const ExampleScenario& e) {
    static const bool every = [] {
        const char* all = std::getenv("TOVIMAR_EVERY_EXAMPLE");
        return all && std::string(all) == "1";
    }();
    static const std::set<std::string> sample = {"feeds", "maps", "payments", "reading", "recorders"};
    return every || sample.count(e.name) > 0;
}

std::vector<ExampleScenario> examplesUnderTheLocale() {
    std::vector<ExampleScenario> out;
    for (const auto& e : exampleScenarios())
        if (runUnderTheLocale(e)) out.push_back(e);
    return out;
}

// The run of each of those examples under the locale, made once for the
// program, three at a time.
const std::map<std::string, HostRun>& commaRuns() {
    static const std::map<std::string, HostRun> runs = [] {
        const auto environment = commaLocaleEnvironment();
        return runEveryExample<HostRun>([&](const ExampleScenario& e) {
            if (!runUnderTheLocale(e)) return HostRun{};
            TempDir home("tovimar-comma-run");
            const auto bundle = std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / e.bundle;
            if (!e.after.empty()) runExampleWith(environment, e.after, home.path() / "home", bundle);
            return runExampleWith(environment, e.name, home.path() / "home", bundle);
        });
    }();
    return runs;
}

class CommaLocaleExample : public ::testing::TestWithParam<ExampleScenario> {};

TEST_P(CommaLocaleExample, GivesTheTranscriptOfTheCLocale) {
    const ExampleScenario& e = GetParam();
    const HostRun& comma = commaRuns().at(e.name);
    EXPECT_EQ(comma.err, "");
    const auto expected = std::filesystem::path(TOVIMAR_FIXTURES_DIR) / "host" / (e.name + ".transcript");
    if (std::filesystem::exists(expected)) {
        expectTranscript(comma, e.name);
        return;
    }
    // An example without a transcript of its own is held to its run in the C locale.
    TempDir home("tovimar-c-run");
    const auto bundle = std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / e.bundle;
    if (!e.after.empty()) runExampleWith({{"LC_ALL", "C"}}, e.after, home.path() / "home", bundle);
    HostRun c = runExampleWith({{"LC_ALL", "C"}}, e.name, home.path() / "home", bundle);
    EXPECT_EQ(comma.exitCode, c.exitCode) << comma.err;
    EXPECT_EQ(comma.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Examples, CommaLocaleExample, ::testing::ValuesIn(examplesUnderTheLocale()), exampleTestName);

// Every example of examples/ is in the list the runs above take.
TEST(CommaLocaleExamples, NoExampleIsLeftOut) {
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".scenario") found.push_back(entry.path().stem().string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> listed;
    for (const auto& e : exampleScenarios()) listed.push_back(e.name);
    EXPECT_EQ(listed, found);
}

// Number settings and the lines that take decimals read them with a point.
TEST(CommaLocaleHost, ReadsDecimalSettingsAndLines) {
    TempDir dir("tovimar-comma-host");
    auto environment = commaLocaleEnvironment();
    environment.emplace_back("TOVIMAR_HOST_SETTLESECONDS", "2.5");
    HostRun r = runHostCommandWith(environment, sampleRunArgs(dir / "home"),
                                   "wait 0.5\nlocation 38.5 -120.2\nwait 1.5\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "> wait 0.5\n")) << r.out;
    EXPECT_FALSE(contains(r.out, ",0s]")) << r.out;
}

}  // namespace
}  // namespace tovimar::test
