// The commands that open the video player's launcher and the two recorders:
// which fields reach which property, how each is decoded, the analytics
// screen views, the recordings folder, and the payloads that open nothing.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "media/PlayerCallViewController.h"
#include "media/RecoderViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Window.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

template <class Screen>
Screen* presented(TestApp& t) {
    return dynamic_cast<Screen*>(t.mainScreen().presentedViewController().get());
}

TEST(MediaCommands, OpenVideoPlayerTakesTheAddressUndecodedAndTheFlagDecoded) {
    struct Case {
        std::string url;
        std::string address;
        std::optional<std::string> autoPlay;
    };
    const Case cases[] = {
        {"openvideoplayer:@@@http://v.test/a%20b.mp4%23%23%23T%C3%A9%23%23%23%4E%4F", "http://v.test/a%20b.mp4", "NO"},
        // Before the marker is ignored; a second marker ends the payload.
        {"openvideoplayer:junk@@@clip.mov%23%23%23x%23%23%23YES@@@more", "clip.mov", "YES"},
        // A flag that does not decode is none: the player starts at once.
        {"openvideoplayer:@@@clip.mov%23%23%23x%23%23%23%FF", "clip.mov", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TestApp t;
        t.appDelegate().checkVar = PlayerLaunch::PlayerClosed;
        EXPECT_FALSE(t.navigate(c.url));
        auto* launcher = presented<PlayerCallViewController>(t);
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->url, c.address);
        EXPECT_EQ(launcher->openAutoPlay, c.autoPlay);
        EXPECT_EQ(launcher->appname, "");
        EXPECT_EQ(launcher->aawebview, nullptr);
        EXPECT_EQ(t.appDelegate().checkVar, PlayerLaunch::Playing);
    }
}

TEST(MediaCommands, OpenVideoPlayerWithoutThreeFieldsOpensNothing) {
    for (const char* url : {"openvideoplayer:http://v.test/a.mp4", "openvideoplayer:@@@a.mp4%23%23%23x",
                            "openvideoplayer:@@@a.mp4###x###YES"}) {
        SCOPED_TRACE(url);
        TestApp t;
        EXPECT_FALSE(t.navigate(url));
        EXPECT_EQ(t.topScreen(), &t.mainScreen());
        EXPECT_EQ(t.appDelegate().checkVar, PlayerLaunch::None);
    }
}

TEST(MediaCommands, VideoRecorderIsTitledWithThePayloadReadAsAscii) {
    struct Case {
        std::string url;
        std::string title;
    };
    for (const Case& c : {Case{"videorecoder:My%20Clips", "My Clips"}, Case{"videorecoder:Caf%C3%A9", ""},
                          Case{"videorecoder:", ""}}) {
        SCOPED_TRACE(c.url);
        TestApp t;
        auto& analytics = platform::Analytics::sharedInstance();
        analytics.trackerWithTrackingId("UA-1-1");
        EXPECT_FALSE(t.navigate(c.url));
        auto* recorder = presented<XViewController>(t);
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->appName, c.title);
        EXPECT_EQ(recorder->mainView.lock().get(), &t.mainScreen());
        EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Video Recorder Screen"});
        // Shown without animation: no transition on the window.
        EXPECT_EQ(t.appDelegate().window()->layer().animationForKey("presentation"), nullptr);
    }
}

TEST(MediaCommands, RecordMakesTheRecordingsFolderAndOpensTheRecorderWhateverFollows) {
    for (const char* url : {"record:", "record:anything%20at%20all"}) {
        SCOPED_TRACE(url);
        TestApp t;
        platform::Analytics::sharedInstance().trackerWithTrackingId("UA-1-1");
        t.mainScreen().setM_pAppName("Sounds");
        EXPECT_FALSE(t.navigate(url));
        auto* recorder = presented<RecoderViewController>(t);
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->appName, "Sounds");
        EXPECT_TRUE(std::filesystem::is_directory(t.home() / "Documents" / "Recordings"));
        EXPECT_EQ(platform::Analytics::sharedInstance().screenViews(),
                  std::vector<std::string>{"Brivanto Recorder  Screen"});
    }
}

}  // namespace
}  // namespace tovimar::test
