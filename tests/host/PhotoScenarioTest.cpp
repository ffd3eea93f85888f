// End to end: the photo screens' scenario and the host lines it adds.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runHostScenario;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

// The scenario names its pictures from the checkout root, where `make run` runs it.
class InCheckoutRoot {
public:
    InCheckoutRoot() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(TOVIMAR_SOURCE_DIR); }
    ~InCheckoutRoot() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(HostPhotos, PhotoScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/photos.scenario");
    HostRun r;
    {
        InCheckoutRoot root;
        r = runHostScenario(sampleBundle(), home.path(), script);
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/photos.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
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
