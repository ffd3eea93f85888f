// End to end: the reading scenario, from a downloaded e-book to its bookmarks,
// the PDF books, a remote document and newsstand purchases, against the sample
// bundle; a bookmark the store cannot take.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenScenario.h"
#include "platform/core/FileWrites.h"
#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;
using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runExample;
using tovimar::test::runHostCommandIn;
using tovimar::test::runScenarioInProcess;
using tovimar::test::sampleBundle;
using tovimar::test::sampleRunArgs;
using tovimar::test::TempDir;

TEST(HostReading, ScenarioFromUnpackingToBookmarksPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("reading", home.path()), "reading");
    // The archive became the book's folder, and the deleted bookmark is gone.
    EXPECT_TRUE(fs::is_regular_file(home.path() / "Documents/Downloads/sample.epub/META-INF/container.xml"));
}

// A book whose contents file sits beside its package folder lists its chapters,
// and a book read while the phone turns keeps its pages and its place.
TEST(HostReading, ConvertedBookAndReadingAcrossRotationPrintTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("reading-journeys", home.path()), "reading-journeys");
}

TEST(HostReading, ADownloadReplacesTheFolderAnEarlierRunUnpackedAtItsPath) {
    TempDir home("tovimar-host-home");
    fs::create_directories(home.path() / "Documents/Downloads/a.epub/META-INF");
    tovimar::test::writeFile(home.path() / "Documents/Downloads/a.epub/META-INF/container.xml", "<container/>");
    HostRun r = runHostCommandIn(TOVIMAR_SOURCE_DIR, sampleRunArgs(home.path()),
                                 "download examples/books/sample.epub Downloads/a.epub\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFileOrEmpty(home.path() / "Documents/Downloads/a.epub"),
              readFileOrEmpty(fs::path(TOVIMAR_SOURCE_DIR) / "examples/books/sample.epub"));
}

// The user bookmarks a page while the store cannot take the bookmark
// (Documents read-only, or full): the reader says it could not be saved,
// never that it exists; once the storage takes it again, the same bookmark is
// saved, and saving it again is refused as existing.
TEST(HostReading, ABookmarkTheStoreCannotTakeIsSaidNotSavedNeverAlreadyThere) {
    using platform::StorageFault;
    struct FaultsGo {
        ~FaultsGo() { platform::StorageFaults::clear(); }
    } faultsGo;
    tovimar::test::HostedApp run;
    const std::string books = std::string(TOVIMAR_SOURCE_DIR) + "/examples/books/";
    for (const std::string& line : std::vector<std::string>{"click #remove-splash", "download " + books + "sample.epub Downloads/sample.epub",
                                   "click #unpack-book", "click #read-book"})
        ASSERT_TRUE(run.run(line)) << line << ": " << run.err.str();
    const auto bookmark = [&](const std::string& name) {
        run.app.clearEvents();
        for (const std::string& line : std::vector<std::string>{"tap Bookmark", "type " + name, "tap alert Ok"})
            EXPECT_TRUE(run.run(line)) << line << ": " << run.err.str();
        auto alerts = run.app.events("alert");
        EXPECT_TRUE(run.run("tap alert OK")) << run.err.str();
        return alerts.size() == 2 ? alerts[1] : ::testing::PrintToString(alerts);
    };
    const std::string notSaved = R"("Bookmark could not be saved" | "" | ["OK"])";
    for (StorageFault fault : {StorageFault::ReadOnlyFolder, StorageFault::NoRoom}) {
        SCOPED_TRACE(platform::describe(fault));
        platform::StorageFaults::set(fault, "Documents/*.db");
        EXPECT_EQ(bookmark("First page"), notSaved);
        platform::StorageFaults::clear();
    }
    EXPECT_EQ(bookmark("First page"), R"("Bookmarked Successfully" | "" | ["OK"])");
    EXPECT_EQ(bookmark("Here again"), R"("Bookmark already exist" | "" | ["OK"])");
    platform::StorageFaults::set(StorageFault::WriteFails, "Documents/*.db");
    EXPECT_EQ(bookmark("Here again"), R"("Bookmark already exist" | "" | ["OK"])");
}

TEST(HostReading, HelpListsTheReadingLines) {
    tovimar::test::expectHelpLists({"store product ID|none | next purchased|failed|restored | payments on|off",
                                    "download FILE PATH", "swipe left|right", "answer SCRIPT => VALUE"});
}

TEST(HostReading, BadStoreAndDownloadLinesAreErrors) {
    struct Case {
        std::string line;
        const char* error;
    };
    const std::string guide = std::string(TOVIMAR_SOURCE_DIR) + "/examples/books/guide.pdf";
    for (const Case& c : {Case{"store next maybe", "store needs"}, Case{"store payments sometimes", "store needs"},
                          Case{"download no-such-file Downloads/a.epub", "download needs a FILE that exists"},
                          Case{"download " + guide + " ../outside.pdf", "is not a path inside Documents"}}) {
        TempDir home("tovimar-host-home");
        HostRun r = runScenarioInProcess(sampleBundle(), home.path(), c.line + "\n");
        EXPECT_NE(r.exitCode, 0) << c.line;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.line << ": " << r.err;
        EXPECT_FALSE(fs::exists(home.path() / "outside.pdf"));
    }
}

}  // namespace
