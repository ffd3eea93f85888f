// End to end: the reading scenario, from a downloaded e-book to its bookmarks,
// the PDF books, a remote document and newsstand purchases, against the sample
// bundle.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runHostScenario;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

// The scenario names its sample files from the checkout root, as `make run`
// runs it; the host runs there for the length of one test.
class InCheckoutRoot {
public:
    InCheckoutRoot() : before_(fs::current_path()) { fs::current_path(TOVIMAR_SOURCE_DIR); }
    ~InCheckoutRoot() { fs::current_path(before_); }

private:
    fs::path before_;
};

TEST(HostReading, ScenarioFromUnpackingToBookmarksPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    const std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/reading.scenario");
    ASSERT_FALSE(script.empty());
    HostRun r;
    {
        InCheckoutRoot root;
        r = runHostScenario(sampleBundle(), home.path(), script);
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/reading.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
    // The archive became the book's folder, and the deleted bookmark is gone.
    EXPECT_TRUE(fs::is_regular_file(home.path() / "Documents/Downloads/sample.epub/META-INF/container.xml"));
}

TEST(HostReading, HelpListsTheReadingLines) {
    TempDir home("tovimar-host-home");
    HostRun r = runHostScenario(sampleBundle(), home.path(), "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* usage : {"store product ID|none | next purchased|failed|restored | payments on|off",
                              "download FILE PATH", "swipe left|right", "answer SCRIPT => VALUE"})
        EXPECT_TRUE(tovimar::test::contains(r.out, usage)) << usage;
}

TEST(HostReading, BadStoreAndDownloadLinesAreErrors) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : {Case{"store next maybe", "store needs"}, Case{"store payments sometimes", "store needs"},
                          Case{"download no-such-file Downloads/a.epub", "download needs a FILE that exists"},
                          Case{"download examples/books/guide.pdf ../outside.pdf", "is not a path inside Documents"}}) {
        TempDir home("tovimar-host-home");
        HostRun r;
        {
            InCheckoutRoot root;
            r = runHostScenario(sampleBundle(), home.path(), std::string(c.line) + "\n");
        }
        EXPECT_NE(r.exitCode, 0) << c.line;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.line << ": " << r.err;
        EXPECT_FALSE(fs::exists(home.path() / "outside.pdf"));
    }
}

}  // namespace
