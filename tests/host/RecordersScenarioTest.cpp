// End to end: the recorders' scenario (sound recorder and its list, video
// recorder and its list, takes going on in the background, the video player on
// the stored clip), a take the app ends on before it is named (two runs on one
// home), a sound take cut short beside the next run's, a film the folders do
// not take, and the host lines for the microphone and the camera.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenScenario.h"
#include "platform/core/FileWrites.h"
#include "platform/media/MovieFiles.h"
#include "support/HostRun.h"
#include "support/ReadOnlyFolder.h"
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

// A sound take the app ended on is kept ("..._temp") and listed at the next
// run; a take that run starts in the same second of the device's clock (every
// run on the virtual clock starts at the same moment) is stored beside it, and
// the take cut short stays whole.
TEST(HostRecorders, ATakeCutShortIsKeptBesideATakeOfTheSameSecondNextRun) {
    TempDir home("tovimar-host-recorders");
    const std::string toATake = "wait 1\nclick #remove-splash\nmicrophone tone 440\nclick #record\nwait 1\n"
                                "tap enableAudioRecording\n";
    HostRun cut = runScenarioInProcess(sampleBundle(), home.path() / "home", toATake + "wait 6\nquit\n");
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    const auto recordings = home.path() / "home" / "Documents" / "Recordings";
    const std::string kept = "01.06.2015, 12:00:00_temp.CAF";
    const std::string bytes = readFileOrEmpty(recordings / kept);
    ASSERT_FALSE(bytes.empty());

    HostRun next = runScenarioInProcess(sampleBundle(), home.path() / "home",
                                        toATake + "wait 2\ntap disableAudioRecording\ntap openList\nwait 1\nshow\nquit\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(contains(next.out, "rows=2")) << next.out;
    for (const char* row : {"\"01.06.2015, 12:00:00 2\" color=#000000 font=System 17 align=natural lines=1\n"
                            "          Label (15, 22, 345, 22) \"00:00:02\"",
                            "\"01.06.2015, 12:00:00_temp\" color=#000000 font=System 17 align=natural lines=1\n"
                            "          Label (15, 22, 345, 22) \"00:00:06\""})
        EXPECT_TRUE(contains(next.out, row)) << row << "\n" << next.out;
    const std::string now = readFileOrEmpty(recordings / kept);
    EXPECT_TRUE(now == bytes) << kept << " holds " << now.size() << " bytes, not its " << bytes.size();
}

// With MyFolder and Library read-only, the film the camera hands over is not
// stranded in the camera's file: Use Video says it is kept, and once the
// folders take it again the next launch lists it.
TEST(HostRecorders, AFilmNeitherMyFolderNorLibraryTakesIsListedOnceTheyDo) {
    struct LibraryReadOnly {
        LibraryReadOnly() { platform::StorageFaults::set(platform::StorageFault::ReadOnlyFolder, "Library/*"); }
        ~LibraryReadOnly() { platform::StorageFaults::clear(); }
    };
    HostedApp run;
    const auto videos = run.app.home() / "Documents" / "MyFolder";
    {
        ReadOnlyFolder videosReadOnly(videos);
        LibraryReadOnly libraryReadOnly;
        for (const char* line : {"wait 1", "click #remove-splash", "click #video-recorder", "wait 1", "tap loadCamera",
                                 "wait 1", "film 5", "type holiday", "tap alert \"Use Video\""})
            ASSERT_TRUE(run.run(line)) << line << ": " << run.err.str();
        EXPECT_EQ(run.app.events("alert").back(),
                  R"("Error" | "The video could not be stored. It is kept, and listed once it can be stored." | ["OK"])");
        EXPECT_TRUE(run.run("tap alert OK"));
    }
    run.relaunch();
    for (const char* line : {"wait 1", "click #remove-splash", "click #video-recorder", "wait 1", "tap openList",
                             "wait 1", "show"})
        ASSERT_TRUE(run.run(line)) << line << ": " << run.err.str();
    EXPECT_TRUE(contains(run.out.str(), "\"holiday.mov\"")) << run.out.str();
    EXPECT_NEAR(platform::media::probeDurationSeconds(videos / "holiday.mov").value_or(0), 5.0, 0.2);
    EXPECT_TRUE(std::filesystem::is_empty(run.app.home() / "tmp"));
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
