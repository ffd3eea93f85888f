// The page commands of the audio player on the running app: `musicplayer`
// (the screen presented, its layout by device, one screen at a time) and
// `exitmusicplayer`. What the command hands the screen is checked as a table
// in tests/router/MediaLaunchTest.cpp.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "media/AVPlayerSampleViewController.h"
#include "platform/services/Device.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

// Casts the front screen to the audio player, or gives null when anything else is in front, so
// ASSERT_TRUE(audioScreen(t)) checks which screen the command left on top.
AVPlayerSampleViewController* audioScreen(TestApp& t) {
    return dynamic_cast<AVPlayerSampleViewController*>(t.topScreen());
}

// Clears events first so pageCalls and presentedScreens hold only what this one command caused,
// then expects navigate to return false, as every command in this file does.
TEST(MusicPlayerCommand, OpensThePlayerOnceAndHidesThePagesLoader) {
    TestApp t;
    t.clearEvents();
    EXPECT_FALSE(t.navigate("musicplayer:http://a.test/1.mp3,http://a.test/2.mp3$One%2520A,Two$SoundCloud$"
                            "http://img.test/a%20b.png$My%20App"));
    ASSERT_TRUE(audioScreen(t));
    // The command also sets checkFristTimeClick on the main screen's audio state; the name is used
    // as it stands.
    EXPECT_TRUE(t.mainScreen().audio().checkFristTimeClick);
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    EXPECT_EQ(t.presentedScreens(), std::vector<std::string>{"AVPlayerSampleViewController"});
}

// One layout case: the device the app starts as, whether the orientation is switched to landscape
// left before the command, and the nib name the player must be built from.
struct LayoutCase {
    const char* device;
    bool landscape;
    const char* nib;
};

class MusicPlayerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MusicPlayerLayout, ChosenByTheDevice) {
    const auto& c = GetParam();
    TestAppOptions o;
    o.device = c.device;
    TestApp t(o);
    // The orientation is set after the app exists but before the command, so the choice of nib is
    // made with it in effect.
    if (c.landscape) platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
    EXPECT_FALSE(t.navigate("musicplayer:x$t$Custom$$App"));
    auto* s = audioScreen(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nibName(), c.nib);
}

// Per device: iphone4 gives _iP4, iphone5 no suffix, iphone6 _ip6, iphone6plus _ip6p, and ipad and
// ipad-simulator _iPad; each landscape case expects the same nib as its device's portrait case.
INSTANTIATE_TEST_SUITE_P(Devices, MusicPlayerLayout,
                         ::testing::Values(LayoutCase{"iphone4", false, "AVPlayerSampleViewController_iP4"},
                                           LayoutCase{"iphone5", false, "AVPlayerSampleViewController"},
                                           LayoutCase{"iphone6", false, "AVPlayerSampleViewController_ip6"},
                                           LayoutCase{"iphone6plus", false, "AVPlayerSampleViewController_ip6p"},
                                           LayoutCase{"ipad", false, "AVPlayerSampleViewController_iPad"},
                                           LayoutCase{"ipad-simulator", true, "AVPlayerSampleViewController_iPad"},
                                           LayoutCase{"iphone6", true, "AVPlayerSampleViewController_ip6"},
                                           LayoutCase{"iphone5", true, "AVPlayerSampleViewController"}));

TEST(MusicPlayerCommand, ASecondCommandWhileTheScreenIsOpenOnlyHidesTheLoader) {
    TestApp t;
    ASSERT_FALSE(t.navigate("musicplayer:x$t$Custom$$App"));
    auto* first = audioScreen(t);
    // Events are cleared after the first command, so the checks below see only the second one.
    t.clearEvents();
    EXPECT_FALSE(t.navigate("musicplayer:y$u$Dirble$$Other"));
    // The same object must still be in front: the second command neither replaces the screen nor
    // presents another.
    EXPECT_EQ(audioScreen(t), first);
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    EXPECT_TRUE(t.presentedScreens().empty());
}

// The same app runs both URLs, so the second also meets a state where no player was handed back,
// whatever its payload.
TEST(ExitMusicPlayer, DoesNothingBeforeAnyPlayerWasHandedBackWhateverFollows) {
    TestApp t;
    for (const char* url : {"exitmusicplayer:", "exitmusicplayer:anything$at$all"}) {
        EXPECT_FALSE(t.navigate(url)) << url;
        EXPECT_FALSE(t.mainScreen().audio().avplayer);
    }
}

}  // namespace
}  // namespace tovimar::test
