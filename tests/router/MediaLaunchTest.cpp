// The audio and video commands cut into the values their screens are made
// from, with no app launched: which field reaches which part of the Launch,
// how each is decoded, and the payloads that open nothing.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/MediaCommands.h"

namespace tovimar::test {
namespace {

using router::media::parseMusicPlayer;
using router::media::parseOpenVideoPlayer;
using router::media::parseRecord;
using router::media::parseVideoRecorder;
using Strings = std::vector<std::string>;

// ---- musicplayer ----

std::optional<AVPlayerSampleViewController::Launch> musicPlayer(const std::string& url, AudioHandBack handBack = {}) {
    // Any URL the router refuses gives no launch, so each test's ASSERT_TRUE stops before a null
    // dereference; the nib name passed here should come back unchanged as the launch's nibName.
    auto parsed = parsedCommand(url);
    if (!parsed) return std::nullopt;
    return parseMusicPlayer(*parsed, "AVPlayerSampleViewController_ip6", handBack);
}

// The five "$"-separated fields are songs, titles, audio type, image and app name. Field 1 is
// split on commas into songArray. Only the app name is decoded: titles and image keep their
// escapes, so "One%2520A" stays as sent while "My%20App" becomes "My App".
TEST(MusicPlayerLaunch, FiveFieldsFillTheLaunchInTheirPlaces) {
    auto launch = musicPlayer(
        "musicplayer:http://a.test/1.mp3,http://a.test/2.mp3$One%2520A,Two$SoundCloud$http://img.test/a%20b.png$"
        "My%20App");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->nibName, "AVPlayerSampleViewController_ip6");
    EXPECT_EQ(launch->songArray, (Strings{"http://a.test/1.mp3", "http://a.test/2.mp3"}));
    EXPECT_EQ(launch->songArrayTitle, (Strings{"One%2520A", "Two"}));
    EXPECT_EQ(launch->audioType, "SoundCloud");
    EXPECT_FALSE(launch->audioSongType);
    EXPECT_EQ(launch->imageUrl, "http://img.test/a%20b.png");
    EXPECT_EQ(launch->appName, "My App");
    EXPECT_EQ(launch->disableAutoalbum, "0");
    EXPECT_TRUE(launch->pubDateArray.empty());
    EXPECT_EQ(launch->TrackCount, 0);
    // The live links are the handler's.
    EXPECT_FALSE(launch->ReadPage.lock());
    // Neither hand-back callback is set, because the parse has no player to link them to.
    EXPECT_FALSE(launch->sendcontroller.handBackAudioPlayer || launch->sendcontroller.setTrackCount);
}

TEST(MusicPlayerLaunch, TheAppFieldsFlagAndTheDatesField) {
    struct Case {
        std::string appField, dates;
        std::string appName, disableAutoalbum;
        Strings pubDates;
    };
    // A "disableAutoalbum1" marker in the app field sets the flag to "1". Only the text before
    // that marker is decoded as the name, and anything after a second marker is dropped. The dates
    // field is decoded before it is split on commas: "Mon%2C%201,Tue" becomes "Mon, 1,Tue" and
    // then {"Mon", " 1", "Tue"}. A bare "$" gives one empty date, while no sixth field gives none.
    const Case cases[] = {
        {"Caf%C3%A9disableAutoalbum1disableAutoalbumrest", "$Mon%2C%201,Tue", "Café", "1", {"Mon", " 1", "Tue"}},
        {"Radio%20AppdisableAutoalbum1", "", "Radio App", "1", {}},
        // An app name that does not decode is empty; so are dates that do not.
        {"Bad%FFName", "$%FF", "", "0", {}},
        {"My%20App", "$", "My App", "0", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appField + c.dates);
        // The image field is left empty so that only the fifth and sixth fields vary.
        auto launch = musicPlayer("musicplayer:x$t$Custom$$" + c.appField + c.dates);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->appName, c.appName);
        EXPECT_EQ(launch->disableAutoalbum, c.disableAutoalbum);
        EXPECT_EQ(launch->pubDateArray, c.pubDates);
    }
}

TEST(MusicPlayerLaunch, CustomRadioTakesTheStationNameThatFollowsIt) {
    struct Case {
        const char* field;
        const char* type;
        std::optional<std::string> station;
    };
    // Any field that contains "CustomRadio" sets the type to exactly "CustomRadio". The station is
    // the undecoded text after the first occurrence, up to a second one. When that text is empty,
    // as in "CustomRadio" or "MyCustomRadio", there is no station at all rather than an empty one.
    const Case cases[] = {
        {"CustomRadio", "CustomRadio", std::nullopt},
        {"CustomRadioJazz%20FM", "CustomRadio", "Jazz%20FM"},
        {"CustomRadioOneCustomRadioTwo", "CustomRadio", "One"},
        {"MyCustomRadio", "CustomRadio", std::nullopt},
        {"CustomRadioStation%20One", "CustomRadio", "Station%20One"},
        {"Dirble", "Dirble", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto launch = musicPlayer(std::string("musicplayer:x$t$") + c.field + "$$App");
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->audioType, c.type);
        EXPECT_EQ(launch->audioSongType, c.station);
    }
}

// The handed-back track index counts only when checkvalue is set, so the same 3 gives 0 first and
// then 3.
TEST(MusicPlayerLaunch, AHandedBackPlayerOffersItsTrackIndex) {
    AudioHandBack handedBack;
    handedBack.TrackCount_avplayer = 3;
    EXPECT_EQ(musicPlayer("musicplayer:x$t$Custom$$App", handedBack)->TrackCount, 0);
    handedBack.checkvalue = true;
    EXPECT_EQ(musicPlayer("musicplayer:x$t$Custom$$App", handedBack)->TrackCount, 3);
}

// The router refuses a four-field URL outright. Even a ParsedCommand built by hand with four
// fields yields no launch, so both layers hold the minimum.
TEST(MusicPlayerLaunch, FewerThanFiveFieldsOpenNothing) {
    EXPECT_FALSE(parsedCommand("musicplayer:x$t$Custom$img", false));
    router::ParsedCommand four{"x$t$Custom$img", {"x", "t", "Custom", "img"}};
    EXPECT_FALSE(parseMusicPlayer(four, "AVPlayerSampleViewController", {}));
}

// ---- openvideoplayer ----

TEST(OpenVideoPlayerLaunch, TheAddressUndecodedAndTheFlagDecoded) {
    struct Case {
        std::string url;
        std::string address;
        std::optional<std::string> autoPlay;
    };
    // The payload between the "@@@" markers has its %23 escapes turned into "###" separators.
    // Field 0 becomes the address with "%20" still in it, field 1 is unused, and field 2 is fully
    // decoded, so "%4E%4F" becomes "NO".
    const Case cases[] = {
        {"openvideoplayer:@@@http://v.test/a%20b.mp4%23%23%23T%C3%A9%23%23%23%4E%4F", "http://v.test/a%20b.mp4", "NO"},
        // Before the marker is ignored; a second marker ends the payload.
        {"openvideoplayer:junk@@@clip.mov%23%23%23x%23%23%23YES@@@more", "clip.mov", "YES"},
        // A flag that does not decode is none: the player starts at once.
        {"openvideoplayer:@@@clip.mov%23%23%23x%23%23%23%FF", "clip.mov", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = parseOpenVideoPlayer(*parsed);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->nibName, "PlayerCallViewController");
        EXPECT_EQ(launch->url, c.address);
        EXPECT_EQ(launch->openAutoPlay, c.autoPlay);
        // The command gives the launcher no title and no web view to tell.
        EXPECT_EQ(launch->appname, "");
        EXPECT_EQ(launch->aawebview, nullptr);
    }
}

TEST(OpenVideoPlayerLaunch, WithoutThreeFieldsOpensNothing) {
    // Two fields are too few, and the URL with literal "###" separators is not accepted either, so
    // only escaped separators reach three fields.
    for (const char* url : {"openvideoplayer:http://v.test/a.mp4", "openvideoplayer:@@@a.mp4%23%23%23x",
                            "openvideoplayer:@@@a.mp4###x###YES"}) {
        SCOPED_TRACE(url);
        auto parsed = parsedCommand(url, false);
        EXPECT_FALSE(parsed && parseOpenVideoPlayer(*parsed));
    }
    // A hand-built two-field command is refused by the parse itself, not only by the router.
    EXPECT_FALSE(parseOpenVideoPlayer(router::ParsedCommand{"a.mp4", {"a.mp4", "x"}}));
}

// ---- the recorders ----

TEST(VideoRecorderLaunch, TheTitleIsThePayloadReadAsAscii) {
    // The title uses the ASCII decoding. Non-ASCII text such as "Caf%C3%A9" fails to decode and
    // gives an empty title rather than no launch.
    struct Case {
        std::string url;
        std::string title;
    };
    for (const Case& c :
         {Case{"videorecoder:My%20Clips", "My Clips"}, Case{"videorecoder:Caf%C3%A9", ""}, Case{"videorecoder:", ""}}) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = parseVideoRecorder(*parsed);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->appName, c.title);
    }
}

// The payload is ignored, and the title is always the app name passed to parseRecord.
TEST(SoundRecorderLaunch, TheTitleIsTheAppsNameWhateverFollows) {
    for (const char* url : {"record:", "record:anything%20at%20all"}) {
        SCOPED_TRACE(url);
        auto parsed = parsedCommand(url);
        ASSERT_TRUE(parsed);
        auto launch = parseRecord(*parsed, "Sounds");
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->appName, "Sounds");
    }
}

}  // namespace
}  // namespace tovimar::test
