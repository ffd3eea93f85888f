// The commands that open the two recorders: which fields reach which
// property, how each is decoded, the analytics screen views and the
// recordings folder. What the video player's command hands its launcher is
// checked as a table in MediaLaunchTest.cpp.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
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
        EXPECT_EQ(t.appDelegate().window->layer().animationForKey("presentation"), nullptr);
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
