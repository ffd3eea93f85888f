// End to end: the host program runs scenarios against the sample bundle.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runExample;
using tovimar::test::runHostCommand;
using tovimar::test::sampleRunArgs;
using tovimar::test::TempDir;

TEST(Host, StartScenarioPrintsTheExpectedTranscript) {
    // The home is a temporary folder of its own, so the run starts with no saved state;
    // expectTranscript compares the start example's output with its stored transcript.
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("start", home.path()), "start");
}

TEST(Host, MainScreenTurnsWithTheDeviceAndComesBackFromTheBackground) {
    TempDir home("tovimar-host-home");
    std::string fixtures = TOVIMAR_FIXTURES_DIR;
    // The device option is added to the sample arguments; the scenario and the transcript it must
    // match both come from the fixtures' host folder.
    HostRun r = runHostCommand(sampleRunArgs(home.path()) + " --device iphone5",
                               readFileOrEmpty(fixtures + "/host/mainscreen.scenario"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readFileOrEmpty(fixtures + "/host/mainscreen.transcript")) << "actual transcript:\n" << r.out;
}

TEST(Host, UnknownScenarioCommandIsAnErrorWithANonZeroExit) {
    TempDir home("tovimar-host-home");
    HostRun r = runHostCommand(sampleRunArgs(home.path()), "wait 1\nfly away\nshow\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("line 2: unknown command 'fly'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("> show"), std::string::npos) << "lines after an error must not run";
}

TEST(Host, PictureOptionTakesTheHomeAsThePictureLineDoes) {
    TempDir home("tovimar-host-home");
    // The single quotes keep a shell from reading `<` as a redirect. The program puts the picture
    // in the run's home, so the file must exist there, and the transcript names it by `<home>`
    // with its size.
    HostRun r = runHostCommand(sampleRunArgs(home.path()) + " --picture '<home>/end.png'", "wait 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "end.png"));
    EXPECT_NE(r.out.find("  picture <home>/end.png: 750 x 1334 pixels"), std::string::npos) << r.out;
}

TEST(Host, HelpListsTheRunOptions) {
    // Help needs no scenario input; each run option only has to appear somewhere in what it
    // prints.
    HostRun r = runHostCommand("run --help", "");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--bundle", "--home", "--device", "--script", "--virtual-clock"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// ---- outside services and the shared widgets' lines ----

TEST(Host, LoopbackStoreScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    // The scenario is the example itself, so a change to the example has to come with a change to
    // its stored transcript.
    std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/outside-services.scenario");
    HostRun r = runHostCommand(sampleRunArgs(home.path()), script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/outside-services.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
}

TEST(Host, WidgetLinesWithoutTheirWidgetEndTheRunWithAnError) {
    // Each line is run where its widget is absent and must end the run with an error.
    tovimar::test::expectSecondLinesFail(
        {"row 1", "type hello", "key search", "longpress", "share mail", "open-in WhatsApp"});
}

TEST(Host, HelpListsTheNewLines) {
    // The help text must list each widget and service line with its arguments written exactly as
    // here.
    tovimar::test::expectHelpLists({"row N", "type TEXT", "key return|search", "swipe left|right|up|down", "longpress",
                                    "share ACTIVITY|cancel", "open-in APP|cancel",
                                    "facebook answer grant|no-email|cancel|error", "web URL", "serve KEY",
                                    "reply PATH STATUS BODY"});
}

// The examples end on the screens they drive: each takes the splash away by
// the page's own link before it shows the main screen (the start example shows
// the splash first on purpose).
TEST(Host, ExamplesShowTheMainScreenOnlyAfterThePageTookTheSplashAway) {
    // checked counts the examples that have a stored transcript; the exact count at the end fails
    // when an example or a transcript is added or lost.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TOVIMAR_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".scenario") continue;
        const auto transcript =
            std::filesystem::path(TOVIMAR_FIXTURES_DIR) / "host" / (entry.path().stem().string() + ".transcript");
        // An example without a transcript of the same stem in the fixtures' host folder is skipped
        // and not counted.
        if (!std::filesystem::exists(transcript)) continue;
        ++checked;
        std::istringstream lines(readFileOrEmpty(transcript));
        bool removed = false;
        for (std::string line; std::getline(lines, line);) {
            // Once the click on #remove-splash is seen, any later ImageView line ending in
            // id=splash means the splash came back.
            if (line == "> click #remove-splash") removed = true;
            bool splashShown = line.find("ImageView ") != std::string::npos && line.ends_with(" id=splash");
            EXPECT_FALSE(splashShown && removed) << transcript.filename() << ": " << line;
            // For every example but start, a splash line fails even before the click.
            EXPECT_FALSE(splashShown && entry.path().stem() != "start")
                << transcript.filename() << " shows the splash before the page takes it away";
        }
    }
    // 22 is the number of example scenarios that have a stored transcript.
    EXPECT_EQ(checked, 22);
}

// Each sample bundle carries its own copy of the sample page's script (a page
// reads no file outside its bundle); the copies stay one text.
TEST(Host, SampleBundlesCarryTheSamePageScript) {
    const std::string examples = std::string(TOVIMAR_SOURCE_DIR) + "/examples/";
    const std::string script = readFileOrEmpty(examples + "bundle/www/page.js");
    // The main bundle's page.js is the reference; it must not be empty, or missing copies, read as
    // empty, would also compare equal.
    ASSERT_FALSE(script.empty());
    for (const char* bundle : {"ads-bundle", "notices-bundle"})
        EXPECT_EQ(readFileOrEmpty(examples + bundle + "/www/page.js"), script)
            << bundle << "/www/page.js differs from bundle/www/page.js: change the copies together";
}

}  // namespace
