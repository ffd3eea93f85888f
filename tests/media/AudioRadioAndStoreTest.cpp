// A radio's timed titles from a loopback station, the Last.fm album art they
// lead to, the station rule, and the ways out of the app: sharing on Facebook
// and buying the song, against loopback App Store and Last.fm services (asked
// without waiting: the player goes on, and a store that gives no reply is
// said to the user who asked).

#include <gtest/gtest.h>

#include "media/AudioTestSupport.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/services/Device.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"

namespace tovimar::test {
namespace {

class AudioRadio : public AudioAppTest {
protected:
    AudioRadio() : AudioAppTest({{"isAudioAutoPlay", true}}) {}

    // A station whose stream carries `title` in its first metadata block (about
    // a second in), played as "CustomRadio" until the title arrives.
    void tuneIn(const std::string& title, const std::string& image = "", const std::string& appField = "Radio%20App") {
        std::string audio = makeTone(toneOf(3));
        ASSERT_FALSE(audio.empty());
        station_ =
            std::make_unique<RawReplyServer>("ICY 200 OK\r\nicy-metaint: 16000\r\nContent-Type: audio/mpeg\r\n\r\n" +
                                             icyStream(audio, 16000, {"StreamTitle='" + title + "';"}));
        ASSERT_FALSE(openPlayer({station_->url("/live")}, {"Station%20Name"}, "CustomRadio", image, appField));
        ASSERT_TRUE(waitForMedia());
        advance(1.5);
        ASSERT_EQ(screen().radioState(), "Radio");
        ASSERT_TRUE(waitForRequests());
    }

    std::unique_ptr<RawReplyServer> station_;
};

const char* kFourImages =
    R"({"track":{"album":{"image":[{"#text":"a"},{"#text":"b"},{"#text":"c"},{"#text":"ART"}]}}})";

std::string withArt(const LoopbackServer& server) {
    std::string body = kFourImages;
    body.replace(body.find("ART"), 3, server.url("/album.png"));
    return body;
}

TEST_F(AudioRadio, ATimedTitleNamesSongAndArtistAndLooksUpTheirAlbumArt) {
    services.reply("/album.png", {200, makePng(16, 16), "image/png", {}});
    services.reply("/2.0/", {200, withArt(services), "application/json", {}});
    tuneIn("Simon & Garfunkel - The Boxer");
    EXPECT_EQ(label("song").text, "The Boxer");
    EXPECT_EQ(label("artist").text, "Simon & Garfunkel");
    EXPECT_EQ(label("onAir").text, "On Air");
    EXPECT_FALSE(button("buy").hidden());
    EXPECT_TRUE(button("buy").enabled());

    auto lookups = services.requestsTo("/2.0/");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].query,
              "method=track.getInfo&api_key=7e0c2a9d5f18364c0ea7b25d9f3c61e8&artist=Simon+%26+Garfunkel"
              "&track=The+Boxer&format=json");
    // The key reaches the service; the record of requests shows it masked.
    bool recorded = false;
    for (const auto& line : app().events("request")) {
        EXPECT_EQ(line.find("7e0c2a9d5f18364c0ea7b25d9f3c61e8"), std::string::npos) << line;
        recorded = recorded || line.find("api_key=<secret>&artist=") != std::string::npos;
    }
    EXPECT_TRUE(recorded);
    ASSERT_TRUE(waitForRequests());
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->size.width, 16);
    // The lock screen learns it at the next observation.
    auto info = platform::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title.value_or(""), "The Boxer");
    EXPECT_EQ(info->artist.value_or(""), "Simon & Garfunkel");
}

TEST_F(AudioRadio, WithAutoAlbumOffTheLookupIsSentButTheStationsArtworkStays) {
    services.reply("/album.png", {200, makePng(16, 16), "image/png", {}});
    services.reply("/station.png", {200, makePng(30, 30), "image/png", {}});
    services.reply("/2.0/", {200, withArt(services), "application/json", {}});
    tuneIn("Artist Name - Song Name", services.url("/station.png"), "Radio%20AppdisableAutoalbum1");
    ASSERT_TRUE(waitForRequests());
    EXPECT_EQ(services.requestsTo("/2.0/").size(), 1u);
    EXPECT_EQ(services.requestsTo("/album.png").size(), 0u);
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->size.width, 30);
    EXPECT_EQ(label("appName").text, "Radio App");
}

struct StationCase {
    const char* title;
    const char* song;
    bool buy;
    bool lookup;
};

class StationRule : public AudioRadio, public ::testing::WithParamInterface<StationCase> {};

TEST_P(StationRule, TitlesWithoutASongAndAnArtistShowTheStation) {
    const auto& c = GetParam();
    tuneIn(c.title);
    EXPECT_EQ(label("song").text, c.song);
    EXPECT_EQ(label("artist").text, "");
    EXPECT_EQ(!button("buy").hidden(), c.buy);
    EXPECT_EQ(services.requestsTo("/2.0/").size(), c.lookup ? 1u : 0u);
    ASSERT_TRUE(artwork().image());
    EXPECT_EQ(artwork().image()->name, "sound_Cradio_pls.png");
}

INSTANTIATE_TEST_SUITE_P(Titles, StationRule,
                         ::testing::Values(
                             // Nothing before the separator: no artist, so no buy and no look-up.
                             StationCase{" - Station Jingle", " - Station Jingle", false, false},
                             StationCase{"Live from the studio", "Live from the studio", false, false},
                             // A title too short to show: the track's own title.
                             StationCase{"x", "Station Name", false, false}));

// ---- share ----

struct ShareCase {
    const char* lookupReply;
    bool shareShown;
    const char* alert;  // nullptr: none
    bool dialog;
    std::size_t lookups = 1;  // a reply is kept for the screen's life; no reply is asked again
};

class ShareButton : public AudioAppTest, public ::testing::WithParamInterface<ShareCase> {
protected:
    ShareButton() : AudioAppTest({{"isAudioAutoPlay", true}}) {}
};

TEST_P(ShareButton, FollowsTheAppStoreLookup) {
    const auto& c = GetParam();
    services.reply("/lookup", {200, c.lookupReply, "application/json", {}});
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2, {{"title", "Song"}}))}, {"One"}));
    ASSERT_TRUE(waitForMedia());
    ASSERT_TRUE(waitForRequests());
    auto& s = screen();
    EXPECT_EQ(!button("share").hidden(), c.shareShown);
    s.shareBtnClick();
    ASSERT_TRUE(waitForRequests());
    if (c.alert) {
        ASSERT_TRUE(app().topAlert());
        EXPECT_EQ(app().topAlert()->describe(), c.alert);
    } else {
        EXPECT_FALSE(app().topAlert());
    }
    EXPECT_EQ(app().topScreen()->className() == "FacebookComposer", c.dialog);
    // The look-up is asked once per screen, however often the screen looks.
    EXPECT_EQ(services.requestsTo("/lookup").size(), c.lookups);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ShareButton,
    ::testing::Values(ShareCase{R"({"results":[{"trackViewUrl":"https://store.test/app/id42"}]})", true, nullptr, true},
                      ShareCase{R"({"resultCount":0,"results":[]})", false,
                                R"("Oops" | "App is still not live at iTunes" | ["ok"])", false},
                      // A result without a store page, or with one that is no web address: nothing.
                      ShareCase{R"({"results":[{"trackName":"x"}]})", true, nullptr, false},
                      ShareCase{R"j({"results":[{"trackViewUrl":"javascript:alert(1)"}]})j", true, nullptr, false},
                      // No answer a screen can read: the button stays as set-up left it
                      // (hidden while the song had no name); the user who tapped it is
                      // told, and the next need asks again.
                      ShareCase{"<html>busy</html>", false, R"("Alert" | "Cannot connect to app store" | ["Ok"])",
                                false, 2}));

class ShareWithoutDialog : public AudioAppTest {
protected:
    ShareWithoutDialog() : AudioAppTest({{"isAudioAutoPlay", true}}) {
        platform::ui::ComposeAccounts::current().facebook = false;
    }
};

TEST_F(ShareWithoutDialog, PostsTheShareTextAsAStatusUpdateAndSaysSo) {
    auto& client = platform::SocialNetworkClient::shared();
    client.setSession(true, {"publish_actions"});
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2, {{"title", "The Song"}}))}, {"One"}));
    ASSERT_TRUE(waitForMedia());
    screen().shareBtnClick();
    ASSERT_TRUE(waitForRequests());
    ASSERT_EQ(client.statusUpdates().size(), 1u);
    EXPECT_EQ(client.statusUpdates()[0],
              "I am Listening to The Song on Radio App App, Download the App now from iTunes or Google Play by "
              "searching for Radio App");
    ASSERT_TRUE(app().topAlert());
    EXPECT_EQ(app().topAlert()->describe(), R"("Success" | "Successfully posted 'Photo Post'.\nPost ID: 1" | ["OK"])");
}

TEST_F(ShareWithoutDialog, AsksForThePublishPermissionFirstAndPostsNothingWithoutALogin) {
    auto& client = platform::SocialNetworkClient::shared();
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2, {{"title", "The Song"}}))}, {"One"}));
    ASSERT_TRUE(waitForMedia());
    screen().shareBtnClick();
    ASSERT_TRUE(waitForRequests());
    EXPECT_TRUE(client.statusUpdates().empty());
    EXPECT_FALSE(app().topAlert());

    client.setSession(true, {});
    screen().shareBtnClick();
    ASSERT_TRUE(waitForRequests());
    ASSERT_EQ(client.statusUpdates().size(), 1u);
    EXPECT_NE(
        std::find(client.calls().begin(), client.calls().end(), "requestPublishPermissions publish_actions friends"),
        client.calls().end());
}

// ---- buy ----

struct BuyCase {
    const char* reply;
    const char* opened;  // nullptr: nothing opened
    const char* alert;   // nullptr: none
};

class BuyButton : public AudioAppTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyButton, SearchesTheSongInTheUsersCountryAndOpensItsPage) {
    const auto& c = GetParam();
    services.reply("/search", {200, c.reply, "application/json", {}});
    platform::Device::current().setLocaleIdentifier("de_DE");
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(2))}, {"One"}));
    auto& s = screen();
    label("song").text = "Ein Lied";
    label("artist").text = "Die Band";
    s.buy();
    EXPECT_TRUE(s.searchingStore());
    ASSERT_TRUE(waitForRequests());
    auto searches = services.requestsTo("/search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query,
              "country=DE&media=music&entity=song&term=Ein+Lied+Die+Band&songTerm=Ein+Lied&artistTerm=Die+Band");
    if (c.opened)
        EXPECT_EQ(app().openedURLs(), std::vector<std::string>{c.opened});
    else
        EXPECT_TRUE(app().openedURLs().empty());
    if (c.alert) {
        ASSERT_TRUE(app().topAlert());
        EXPECT_EQ(app().topAlert()->describe(), c.alert);
    } else {
        EXPECT_FALSE(app().topAlert());
    }
    EXPECT_FALSE(s.searchingStore());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BuyButton,
    ::testing::Values(BuyCase{R"({"results":[{"trackViewUrl":"https://music.test/de/song/1?i=2"}]})",
                              "https://music.test/de/song/1?i=2", nullptr},
                      BuyCase{R"({"resultCount":0,"results":[]})", nullptr,
                              R"("Message" | "Song has been removed from iTunes " | ["OK"])"},
                      BuyCase{R"({"results":[{"trackViewUrl":"tel:123"}]})", nullptr, nullptr},
                      BuyCase{R"({"results":[{"trackViewUrl":""}]})", nullptr, nullptr},
                      // No reply the screen can read: the user who asked is told.
                      BuyCase{"not json", nullptr, R"("Alert" | "Cannot connect to app store" | ["Ok"])"}));

// The store's search is silent: the indicator turns, the player and the user
// go on (a second tap asks nothing more), and the search ends with the store's
// answer; one the screen cannot read is said to the user. A search the store
// never answers ends at its time-out, said the same way.
TEST_F(AudioAppTest, ASilentStoreSearchHoldsNothingAndIsSaid) {
    services.hold("/search");
    app().settings().set(settings::kAppStoreSearchTimeout, "10");
    ASSERT_FALSE(openPlayer({tone("one.mp3", toneOf(6))}, {"One"}));
    button("play").tap();
    ASSERT_TRUE(waitForMedia());
    auto& s = screen();
    label("song").text = "Ein Lied";
    label("artist").text = "Die Band";
    s.buy();
    ASSERT_TRUE(services.waitForHeld("/search", 1));
    EXPECT_TRUE(s.searchingStore()) << "the screen did not wait for the store";
    EXPECT_GE(platform::HttpClient::inFlight(), 1u);
    s.buy();
    app().runUntilIdle();
    EXPECT_EQ(services.requestsTo("/search").size(), 1u) << "one search at a time";
    const double before = position();
    advance(1.0);
    EXPECT_NEAR(position() - before, 1.0, 0.15) << "the player goes on";
    services.reply("/search", {503, "busy", "text/plain", {}});
    services.release("/search");
    ASSERT_TRUE(waitForRequests());
    EXPECT_FALSE(s.searchingStore());
    ASSERT_TRUE(app().topAlert());
    EXPECT_EQ(app().topAlert()->describe(), R"("Alert" | "Cannot connect to app store" | ["Ok"])");
    EXPECT_TRUE(app().openedURLs().empty());

    ASSERT_TRUE(app().topAlert()->tapButton("Ok"));
    app().runUntilIdle();
    ASSERT_FALSE(app().topAlert());
    services.hold("/search");
    app().settings().set(settings::kAppStoreSearchTimeout, "0.5");
    s.buy();
    ASSERT_TRUE(waitForRequests());
    EXPECT_EQ(services.requestsTo("/search").size(), 2u);
    EXPECT_FALSE(s.searchingStore()) << "the search did not end at its time-out";
    ASSERT_TRUE(app().topAlert());
    EXPECT_EQ(app().topAlert()->describe(), R"("Alert" | "Cannot connect to app store" | ["Ok"])");
    services.release("/search");
}

}  // namespace
}  // namespace tovimar::test
