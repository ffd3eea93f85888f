// End to end: the sharing scenario (share sheet, social-network login, the
// builder's form uploads on a loopback server) and the host lines it uses.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

TEST(SharingScenario, PrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("sharing", home.path()), "sharing");
}

TEST(SharingScenario, HelpListsTheSharingLines) {
    tovimar::test::expectHelpLists({"facebook answer grant|no-email|cancel|error", "facebook user NAME EMAIL ID|error",
                                    "facebook token on|off", "album refuse|accept"});
}

TEST(SharingScenario, WrongSharingLinesEndTheRunWithAnError) {
    // Each line breaks its help form: the user lacks EMAIL and ID, and "maybe" or "full" is no
    // listed choice; a nonzero exit with error text shows the line itself ended the run before
    // "quit".
    for (const char* line : {"facebook user Ann", "facebook token maybe", "facebook answer maybe", "album full"}) {
        // A fresh home for each line keeps one run's files from reaching the next.
        TempDir home("tovimar-host-home");
        HostRun r = runHostCommand(sampleRunArgs(home.path()), std::string(line) + "\nquit\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_FALSE(r.err.empty()) << line;
    }
}

TEST(SharingScenario, ARefusingAlbumMeansNoShareSheet) {
    TempDir home("tovimar-host-home");
    std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP438DwHwAGgAJ/EEwb4QAAAABJRU5ErkJggg==";
    // With the album refusing, navigating to the coloring-book link brings up no share sheet, so
    // tapping its EMail button fails and ends the run.
    HostRun r = runHostCommand(sampleRunArgs(home.path()),
                               "wait 1\nalbum refuse\nnavigate coloringbooksu:" + png + "\ntap alert EMail\nquit\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(contains(r.err, "no alert button 'EMail'")) << r.err;
}

}  // namespace
}  // namespace tovimar::test
