// End to end: the sharing scenario (share sheet, social-network login, the
// builder's form uploads on a loopback server) and the host lines it uses.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

std::string sampleArgs(const TempDir& home) {
    return "run --virtual-clock --bundle " + sampleBundle().string() + " --home " + home.path().string();
}

TEST(SharingScenario, PrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/sharing.scenario");
    HostRun r = runHostCommand(sampleArgs(home), script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/sharing.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
}

TEST(SharingScenario, HelpListsTheSharingLines) {
    TempDir home("tovimar-host-home");
    HostRun r = runHostCommand(sampleArgs(home), "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* usage : {"facebook answer grant|no-email|cancel|error", "facebook user NAME EMAIL ID|error",
                              "facebook token on|off", "album refuse|accept"})
        EXPECT_NE(r.out.find(usage), std::string::npos) << usage;
}

TEST(SharingScenario, WrongSharingLinesEndTheRunWithAnError) {
    for (const char* line : {"facebook user Ann", "facebook token maybe", "facebook answer maybe", "album full"}) {
        TempDir home("tovimar-host-home");
        HostRun r = runHostCommand(sampleArgs(home), std::string(line) + "\nquit\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_FALSE(r.err.empty()) << line;
    }
}

TEST(SharingScenario, ARefusingAlbumMeansNoShareSheet) {
    TempDir home("tovimar-host-home");
    std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP438DwHwAGgAJ/EEwb4QAAAABJRU5ErkJggg==";
    HostRun r = runHostCommand(sampleArgs(home),
                               "wait 1\nalbum refuse\nnavigate coloringbooksu:" + png + "\ntap alert EMail\nquit\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(contains(r.err, "no alert button 'EMail'")) << r.err;
}

}  // namespace
}  // namespace tovimar::test
