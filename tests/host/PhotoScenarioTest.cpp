// End to end: the photo screens' scenario and the host lines it adds.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::TempDir;

TEST(HostPhotos, PhotoScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("photos", home.path()), "photos");
}

TEST(HostPhotos, HelpListsThePhotoLinesAndTheyFailWithoutTheirScreens) {
    tovimar::test::expectHelpLists({"editor done|cancel", "tab TITLE", "document FILE PATH"});
    tovimar::test::expectSecondLinesFail({"editor done", "editor maybe", "tab Save", "document nothing.png x.png"});
}

}  // namespace
