// End to end: the map and pedometer scenario and the host lines it adds.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::runHostScenario;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

TEST(HostMaps, MapsScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("maps", home.path()), "maps");
}

TEST(HostMaps, HelpListsTheMapLinesAndBadOnesFail) {
    TempDir home("tovimar-host-home");
    HostRun help = runHostScenario(sampleBundle(), home.path(), "help\nquit\n");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const char* usage : {"steps COUNT METRES", "steps-day DAYS-AGO COUNT|fail", "motion on|off|no-distance",
                              "tap pin N"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
    for (const char* line : {"tap pin 0", "steps many 3", "steps-day 0 5", "motion sideways"}) {
        HostRun r = runHostScenario(sampleBundle(), home.path(), std::string("wait 1\n") + line + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << line << ": " << r.err;
    }
}

}  // namespace
