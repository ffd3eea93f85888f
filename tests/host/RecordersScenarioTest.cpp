// End to end: the recorders' scenario (sound recorder and its list, video
// recorder and its list, takes going on in the background, the video player on
// the stored clip), a take the app ends on before it is named (two runs on one
// home), and the host lines for the microphone and the camera.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

TEST(HostRecorders, TheScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-recorders");
    expectTranscript(runExample("recorders", home.path() / "home"), "recorders");
}

// Two runs on one home: the camera's take ends under a push's alert and the
// app ends before the user names it; the next run lists the take and plays it.
TEST(HostRecorders, ATakeTheAppEndedOnBeforeItWasNamedIsListedNextRun) {
    TempDir home("tovimar-host-recorders");
    expectTranscript(runExample("recorders-leave", home.path() / "home"), "recorders-leave");
    expectTranscript(runExample("recorders-return", home.path() / "home"), "recorders-return");
}

TEST(HostRecorders, MicrophoneAndFilmLinesSayWhatIsWrong) {
    struct Case {
        std::string script;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{
             {"microphone\n", "microphone needs silence, tone HZ or a sound file"},
             {"microphone tone\n", "microphone needs silence, tone HZ or a sound file"},
             {"microphone tone -3\n", "microphone tone needs a pitch"},
             {"microphone /no/such/file.mp3\n", "microphone: "},
             {"film 5\n", "no camera is shown"},
             {"film soon\n", "film needs a number of seconds"},
             {"click #video-recorder\nwait 1\ntap loadCamera\nwait 1\nfilm stop\n", "film: the camera is not filming"},
         }) {
        TempDir home("tovimar-host-recorder-lines");
        HostRun r = runScenarioInProcess(sampleBundle(), home.path() / "home", c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
    }
    TempDir home("tovimar-host-recorder-lines");
    HostRun r = runHostScenario(sampleBundle(), home.path() / "home", "microphone silence\nhelp\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "the microphone hears silence"));
    EXPECT_TRUE(contains(r.out, "film SECONDS|start|stop"));
}

}  // namespace
}  // namespace tovimar::test
