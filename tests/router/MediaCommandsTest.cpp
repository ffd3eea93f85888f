// The commands that open the two recorders on the running app: the screen
// presented (titled as the command says), the analytics screen views, the
// recordings folder and the presentation. What each command hands its screen
// is checked as a table in MediaLaunchTest.cpp.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "media/RecoderViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Window.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

template <class Screen>
Screen* presented(TestApp& t) {
    return dynamic_cast<Screen*>(t.mainScreen().presentedViewController().get());
}

bool shows(platform::ui::ViewController& screen, const std::string& text) {
    return platform::ui::dumpView(*screen.view()).find("\"" + text + "\"") != std::string::npos;
}

TEST(MediaCommands, VideoRecorderOpensTitledWithoutAnimation) {
    TestApp t;
    auto& analytics = platform::Analytics::sharedInstance();
    analytics.trackerWithTrackingId("UA-1-1");
    EXPECT_FALSE(t.navigate("videorecoder:My%20Clips"));
    auto* recorder = presented<XViewController>(t);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(shows(*recorder, "My Clips"));
    EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Video Recorder Screen"});
    // Shown without animation: no transition on the window.
    EXPECT_EQ(t.appDelegate().window()->layer().animationForKey("presentation"), nullptr);
}

TEST(MediaCommands, RecordMakesTheRecordingsFolderAndOpensTheRecorderTitledWithTheAppsName) {
    TestApp t;
    platform::Analytics::sharedInstance().trackerWithTrackingId("UA-1-1");
    t.mainScreen().setM_pAppName("Sounds");
    EXPECT_FALSE(t.navigate("record:anything%20at%20all"));
    auto* recorder = presented<RecoderViewController>(t);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(shows(*recorder, "Sounds"));
    EXPECT_TRUE(std::filesystem::is_directory(t.home() / "Documents" / "Recordings"));
    EXPECT_EQ(platform::Analytics::sharedInstance().screenViews(),
              std::vector<std::string>{"Brivanto Recorder  Screen"});
}

}  // namespace
}  // namespace tovimar::test
