// The page commands of the audio player: `musicplayer` (fields, type, layout
// by device, one screen at a time) and `exitmusicplayer`.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "media/AVPlayerSampleViewController.h"
#include "platform/services/Device.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

AVPlayerSampleViewController* audioScreen(TestApp& t) {
    return dynamic_cast<AVPlayerSampleViewController*>(t.topScreen());
}

TEST(MusicPlayerCommand, FiveFieldsFillTheScreenInTheirPlaces) {
    TestApp t;
    t.clearEvents();
    EXPECT_FALSE(t.navigate("musicplayer:http://a.test/1.mp3,http://a.test/2.mp3$One%2520A,Two$SoundCloud$"
                            "http://img.test/a%20b.png$My%20App"));
    auto* s = audioScreen(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->songArray, (std::vector<std::string>{"http://a.test/1.mp3", "http://a.test/2.mp3"}));
    EXPECT_EQ(s->songArrayTitle, (std::vector<std::string>{"One%2520A", "Two"}));
    EXPECT_EQ(s->audioType, "SoundCloud");
    EXPECT_FALSE(s->audioSongType);
    EXPECT_EQ(s->imageUrl, "http://img.test/a%20b.png");
    EXPECT_EQ(s->appName, "My App");
    EXPECT_EQ(s->disableAutoalbum, "0");
    EXPECT_TRUE(s->pubDateArray.empty());
    EXPECT_EQ(s->ReadPage.lock(), t.mainScreen().webView());
    EXPECT_EQ(s->sendcontroller.lock().get(), &t.mainScreen());
    EXPECT_TRUE(t.mainScreen().audio().checkFristTimeClick);
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    EXPECT_EQ(t.presentedScreens().size(), 1u);
}

TEST(MusicPlayerCommand, TheAppFieldsFlagAndTheDatesField) {
    TestApp t;
    EXPECT_FALSE(t.navigate("musicplayer:x$t$Custom$$Caf%C3%A9disableAutoalbum1disableAutoalbumrest$Mon%2C%201,Tue"));
    auto* s = audioScreen(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->appName, "Café");
    EXPECT_EQ(s->disableAutoalbum, "1");
    EXPECT_EQ(s->pubDateArray, (std::vector<std::string>{"Mon", " 1", "Tue"}));
}

struct TypeCase {
    const char* field;
    const char* type;
    const char* station;  // nullptr: unset
};

class MusicPlayerType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MusicPlayerType, CustomRadioTakesTheStationNameThatFollowsIt) {
    const auto& c = GetParam();
    TestApp t;
    EXPECT_FALSE(t.navigate(std::string("musicplayer:x$t$") + c.field + "$$App"));
    auto* s = audioScreen(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->audioType, c.type);
    EXPECT_EQ(s->audioSongType.has_value(), c.station != nullptr);
    if (c.station && s->audioSongType) {
        EXPECT_EQ(*s->audioSongType, c.station);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MusicPlayerType,
                         ::testing::Values(TypeCase{"CustomRadio", "CustomRadio", nullptr},
                                           TypeCase{"CustomRadioJazz%20FM", "CustomRadio", "Jazz%20FM"},
                                           TypeCase{"CustomRadioOneCustomRadioTwo", "CustomRadio", "One"},
                                           TypeCase{"MyCustomRadio", "CustomRadio", nullptr},
                                           TypeCase{"Dirble", "Dirble", nullptr},
                                           TypeCase{"", "", nullptr}));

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
    if (c.landscape) platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
    EXPECT_FALSE(t.navigate("musicplayer:x$t$Custom$$App"));
    auto* s = audioScreen(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nibName(), c.nib);
}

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
    t.clearEvents();
    EXPECT_FALSE(t.navigate("musicplayer:y$u$Dirble$$Other"));
    EXPECT_EQ(audioScreen(t), first);
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    EXPECT_TRUE(t.presentedScreens().empty());
}

TEST(MusicPlayerCommand, FewerThanFiveFieldsOpenNothing) {
    TestApp t;
    t.clearEvents();
    EXPECT_FALSE(t.navigate("musicplayer:x$t$Custom$img"));
    EXPECT_FALSE(audioScreen(t));
    EXPECT_TRUE(t.pageCalls().empty());
    EXPECT_FALSE(t.mainScreen().audio().checkFristTimeClick);
}

TEST(ExitMusicPlayer, DoesNothingBeforeAnyPlayerWasHandedBackWhateverFollows) {
    TestApp t;
    for (const char* url : {"exitmusicplayer:", "exitmusicplayer:anything$at$all"}) {
        EXPECT_FALSE(t.navigate(url)) << url;
        EXPECT_FALSE(t.mainScreen().audio().avplayer);
    }
}

}  // namespace
}  // namespace tovimar::test
