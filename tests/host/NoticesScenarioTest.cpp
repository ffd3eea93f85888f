// The host and the notices: the geofence, beacon and local-notification
// scenarios end to end on their bundle (notices over the screen in front and
// over the user's work there, a notice the app ends before, which launches it
// the next day), and the host's lines for the calendar clock, beacon reports,
// location errors, shown notices and a launch from a notice, with their errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

std::filesystem::path noticesBundle() {
    return std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "notices-bundle";
}

TEST(HostNotices, NoticesScenarioPrintsTheExpectedTranscript) {
    TempDir dir("tovimar-notices-host");
    expectTranscript(runExample("notices", dir.path() / "home", noticesBundle()), "notices");
}

TEST(HostNotices, NoticesOpenOverTheScreenInFront) {
    TempDir dir("tovimar-notices-host");
    expectTranscript(runExample("notices-screens", dir.path() / "home", noticesBundle()), "notices-screens");
}

TEST(HostNotices, ANoticeOpenedOverTheUsersWorkLeavesItAsItWas) {
    TempDir dir("tovimar-notices-host");
    expectTranscript(runExample("notices-over-work", dir.path() / "home", noticesBundle()), "notices-over-work");
}

TEST(HostNotices, ANoticeTheAppEndsBeforeIsShownAtTheNextStartAndItsTapLaunchesTheApp) {
    TempDir dir("tovimar-notices-host");
    expectTranscript(runExample("notices-leave", dir.path() / "home", noticesBundle()), "notices-leave");
    expectTranscript(runExample("notices-return", dir.path() / "home", noticesBundle()), "notices-return");
}

TEST(HostNotices, ANoticeLaunchesTheAppOnlyFromTheFirstLineOfARunThatStartsWithIt) {
    TempDir dir("tovimar-notices-host");
    const auto home = dir.path() / "home";
    struct Case {
        std::string script;
        std::string error;
    };
    // Nothing shown at the start: the app runs before any line.
    for (const auto& c : std::vector<Case>{{"launch notice\n", "the app is running"}}) {
        HostRun r = runHostScenario(noticesBundle(), home, c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
    }
    ASSERT_EQ(runExample("notices-leave", home, noticesBundle()).exitCode, 0);
    // The notice stays shown at every start from here on: mistakes leave it there.
    for (const auto& c : std::vector<Case>{{"launch\n", "launch needs notice [N]"},
                                           {"launch notice 1\n", "no shown notification 1"},
                                           {"# why\nlaunch notice x\n", "line 2: launch needs notice [N]"},
                                           {"wait 1\nlaunch notice\n", "the app is running"}}) {
        HostRun r = runScenarioInProcess(noticesBundle(), home, c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << "lines after an error must not run";
    }
    // Any other first line launches the app as from its icon; the notice
    // stays shown and opens on the running app.
    HostRun r = runHostScenario(noticesBundle(), home, "show\nnotification open\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(r.out.find("statusbar hidden"), r.out.find("> show"));
    EXPECT_TRUE(contains(r.out, "present  NotificationDetailsViewController"));
}

TEST(HostNotices, NoticeLinesAreListedAndTheirMistakesAreErrors) {
    expectHelpLists({"date YYYY-MM-DD HH:MM:SS", "beacons UUID:MAJOR:MINOR", "location-error denied|network",
                     "notification open [N]", "launch notice [N]"});

    TempDir dir("tovimar-notices-host");

    struct Case {
        std::string script;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{
             {"date tomorrow\n", "date needs YYYY-MM-DD HH:MM:SS"},
             {"date 2026-02-30 10:00:00\n", "date needs YYYY-MM-DD HH:MM:SS"},
             {"beacons\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:1\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:1:70000\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons nouuid:1:2\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:1.5:2\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:1:1e300\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"beacons E2C56DB5-DFFB-48D2-B060-D0F5A71096E0:-1:2\n", "beacons needs UUID:MAJOR:MINOR ... or none"},
             {"location-error lost\n", "location-error needs denied or network"},
             {"notification open\n", "no shown notification 0"},
             {"notification close\n", "notification needs open [N]"},
             {"notification open -1\n", "notification needs open [N]"},
             {"notification open inf\n", "notification needs open [N]"},
             {"notification open 1e300\n", "notification needs open [N]"},
             {"notification open 0.5\n", "notification needs open [N]"},
             {"notification open 99999999999999999999\n", "no shown notification"}}) {
        HostRun r = runScenarioInProcess(noticesBundle(), dir.path() / "home2", c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << "lines after an error must not run";
    }
}

}  // namespace
}  // namespace tovimar::test
