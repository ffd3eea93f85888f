// End to end: the audio player's scenario through the host, and the host's
// audio lines refusing what they cannot do.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::readFileOrEmpty;
using tovimar::test::runExample;
using tovimar::test::runScenarioInProcess;
using tovimar::test::sampleBundle;
using tovimar::test::TempDir;

// Runs the bundled "audio" example with a fresh home folder and compares its output with the
// transcript kept under the same name.
TEST(AudioHost, AudioScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    expectTranscript(runExample("audio", home.path()), "audio");
}

TEST(AudioHost, AudioLinesWithoutWhatTheyNeedEndTheRunWithAnError) {
    TempDir home("tovimar-host-home");
    struct Case {
        const char* line;
        const char* error;
    };
    // "volume loud" and "volume 1.5" get the same error, so a word and a level above 1 are both
    // refused.
    for (const Case& c : {Case{"volume loud", "volume needs a level from 0 to 1"},
                          Case{"volume 1.5", "volume needs a level from 0 to 1"},
                          Case{"interruption maybe", "interruption needs began or resume"},
                          Case{"stream-title Artist - Song", "stream-title needs a stream playing"}}) {
        // Each case gets its own run: a wait, then the bad line, then a "show" that must never
        // run.
        HostRun r = runScenarioInProcess(sampleBundle(), home.path(), std::string("wait 1\n") + c.line + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << c.line;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.line << ": " << r.err;
        // With no "> show" echoed, the run stopped at the bad line rather than going on past it.
        EXPECT_EQ(r.out.find("> show"), std::string::npos) << c.line;
    }
}

}  // namespace
