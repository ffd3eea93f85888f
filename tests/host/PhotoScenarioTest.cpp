// End to end: the photo screens' scenario and the host lines it adds.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runExample;
using tovimar::test::runHostScenario;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

TEST(HostPhotos, PhotoScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("photos", home.path()), "photos");
}

TEST(HostPhotos, HelpListsThePhotoLinesAndTheyFailWithoutTheirScreens) {
    TempDir home("tovimar-host-home");
    HostRun help = runHostScenario(sampleBundle(), home.path(), "help\nquit\n");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const char* usage : {"editor done|cancel", "tab TITLE", "document FILE PATH"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
    for (const char* line : {"editor done", "editor maybe", "tab Save", "document nothing.png x.png"}) {
        HostRun r = runHostScenario(sampleBundle(), home.path(), std::string("wait 1\n") + line + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << line << ": " << r.err;
    }
}

}  // namespace
