// End to end: the photo screens' scenario, a photo the page's plugin takes
// (saved, or refused by the album), and the host lines they add.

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

// The page's plugin takes a photo: it goes into the album and the page hears
// of its file; with the album refusing, the user is told and the page hears
// of the failure through its call's failure callback, and of no file.
TEST(HostPhotos, APhotoTakenForThePageThatTheAlbumRefusesIsSaidToTheUserAndThePage) {
    TempDir home("tovimar-host-home");
    const std::string photo = std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/back1.png";
    const std::string take = "exec BrowsePlugin browseFile []\ntap alert Take photo\npick " + photo + "\n";
    HostRun r = tovimar::test::runScenarioInProcess(tovimar::test::sampleBundle(), home.path(),
                                                    "wait 1\nclick #remove-splash\n" + take + "album refuse\n" + take +
                                                        "show\ntap alert OK\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto refused = r.out.find("> album refuse");
    ASSERT_NE(refused, std::string::npos) << r.out;
    const std::string taken = r.out.substr(0, refused), notSaved = r.out.substr(refused);
    EXPECT_TRUE(tovimar::test::contains(taken, "'IMG_0001.PNG')")) << taken;
    for (const char* said : {"alert    \"Save Image\" | \"Image could not be saved\" | [\"OK\"]",
                             "call     tovimarBridge.callback('BrowsePlugin2',9,\"Image could not be saved\",false);"})
        EXPECT_TRUE(tovimar::test::contains(notSaved, said)) << said << "\n" << notSaved;
    EXPECT_FALSE(tovimar::test::contains(notSaved, "setFilePath")) << notSaved;
}

TEST(HostPhotos, HelpListsThePhotoLinesAndTheyFailWithoutTheirScreens) {
    tovimar::test::expectHelpLists({"editor done|cancel", "tab TITLE", "document FILE PATH"});
    tovimar::test::expectSecondLinesFail({"editor done", "editor maybe", "tab Save", "document nothing.png x.png"});
}

}  // namespace
