// End to end: the map and pedometer scenario and the host lines it adds.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::TempDir;

TEST(HostMaps, MapsScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("maps", home.path()), "maps");
}

// The pedometer asks for its week at every appearance, and the failing day's
// alert comes each time: the example answers each one and leaves none open.
TEST(HostMaps, MapsScenarioLeavesNoAlertOpen) {
    TempDir home("tovimar-host-home");
    std::string script = tovimar::test::readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/maps.scenario");
    ASSERT_TRUE(script.ends_with("\nquit\n"));
    script.replace(script.size() - 5, 5, "tap alert Ok\n");
    HostRun r = tovimar::test::runHostCommandIn(TOVIMAR_SOURCE_DIR, tovimar::test::sampleRunArgs(home.path()), script);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(tovimar::test::contains(r.err, "no alert button 'Ok'")) << r.err;
}

TEST(HostMaps, HelpListsTheMapLinesAndBadOnesFail) {
    tovimar::test::expectHelpLists(
        {"steps COUNT METRES", "steps-day DAYS-AGO COUNT|fail", "motion on|off|no-distance", "tap pin N"});
    tovimar::test::expectSecondLinesFail({"tap pin 0", "steps many 3", "steps-day 0 5", "motion sideways"});
}

}  // namespace
