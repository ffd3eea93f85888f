// End to end: the map and pedometer scenario and the host lines it adds.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::runExample;
using tovimar::test::TempDir;

TEST(HostMaps, MapsScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("maps", home.path()), "maps");
}

TEST(HostMaps, HelpListsTheMapLinesAndBadOnesFail) {
    tovimar::test::expectHelpLists(
        {"steps COUNT METRES", "steps-day DAYS-AGO COUNT|fail", "motion on|off|no-distance", "tap pin N"});
    tovimar::test::expectSecondLinesFail({"tap pin 0", "steps many 3", "steps-day 0 5", "motion sideways"});
}

}  // namespace
