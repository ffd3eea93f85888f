// End to end: the host program runs scenarios against the sample bundle.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/TestApp.h"

namespace {

using tovimar::test::TempDir;
using tovimar::test::readFileOrEmpty;
using tovimar::test::writeFile;

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the host binary with `args`, feeding `input` on standard input.
HostRun runHost(const std::string& args, const std::string& input) {
    TempDir dir("tovimar-host");
    writeFile(dir.path() / "in.txt", input);
    std::string cmd = std::string(TOVIMAR_HOST_BINARY) + " " + args + " < " + (dir.path() / "in.txt").string() +
                      " > " + (dir.path() / "out.txt").string() + " 2> " + (dir.path() / "err.txt").string();
    HostRun r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFileOrEmpty(dir.path() / "out.txt");
    r.err = readFileOrEmpty(dir.path() / "err.txt");
    return r;
}

std::string sampleArgs(const TempDir& home) {
    return "run --virtual-clock --bundle " + std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle --home " +
           home.path().string();
}

TEST(Host, StartScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    std::string script = readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/start.scenario");
    HostRun r = runHost(sampleArgs(home), script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = readFileOrEmpty(std::string(TOVIMAR_FIXTURES_DIR) + "/host/start.transcript");
    EXPECT_EQ(r.out, expected) << "actual transcript:\n" << r.out;
}

TEST(Host, MainScreenTurnsWithTheDeviceAndComesBackFromTheBackground) {
    TempDir home("tovimar-host-home");
    std::string fixtures = TOVIMAR_FIXTURES_DIR;
    HostRun r = runHost(sampleArgs(home) + " --device iphone5", readFileOrEmpty(fixtures + "/host/mainscreen.scenario"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readFileOrEmpty(fixtures + "/host/mainscreen.transcript")) << "actual transcript:\n" << r.out;
}

TEST(Host, UnknownScenarioCommandIsAnErrorWithANonZeroExit) {
    TempDir home("tovimar-host-home");
    HostRun r = runHost(sampleArgs(home), "wait 1\nfly away\nshow\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("line 2: unknown command 'fly'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("> show"), std::string::npos) << "lines after an error must not run";
}

TEST(Host, MissingBundleAndUnknownDeviceAreReported) {
    TempDir home("tovimar-host-home");
    HostRun noBundle = runHost("run --bundle /nonexistent/bundle --home " + home.path().string(), "");
    EXPECT_EQ(noBundle.exitCode, 2);
    EXPECT_NE(noBundle.err.find("no app bundle"), std::string::npos);
    HostRun badDevice = runHost(sampleArgs(home) + " --device toaster", "");
    EXPECT_EQ(badDevice.exitCode, 2);
    EXPECT_NE(badDevice.err.find("unknown device 'toaster'"), std::string::npos);
}

TEST(Host, HelpListsTheRunOptions) {
    HostRun r = runHost("run --help", "");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--bundle", "--home", "--device", "--script", "--virtual-clock"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
