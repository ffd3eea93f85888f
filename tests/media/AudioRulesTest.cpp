// The audio player's pure rules as tables: clock texts, the list wrapping, seek
// steps, titles, source kinds, the play list's date pairing, layouts, timed
// titles, and the outside look-ups' addresses and replies.

#include <gtest/gtest.h>

#include "common/AppStoreLookup.h"
#include "media/AudioLookups.h"
#include "media/AudioPlayerRules.h"
#include "platform/text/TextEscape.h"

namespace tovimar::audio {
namespace {

using platform::MediaTime;

// durationText shows "-:-" for anything under one second and for negatives, NaN and infinity.
// Other values show whole minutes and seconds with the fraction dropped, so 59.99 gives 0:59 and
// 187.6 gives 3:07. There is no hour field, so 3725 gives 62:05.
TEST(AudioClock, TimeAndDurationTexts) {
    struct Case {
        double seconds;
        const char* duration;
    };
    for (const Case& c :
         {Case{0, "-:-"}, Case{0.6, "-:-"}, Case{1, "0:01"}, Case{59.99, "0:59"}, Case{60, "1:00"}, Case{187.6, "3:07"},
          Case{3725, "62:05"}, Case{-3, "-:-"}, Case{NAN, "-:-"}, Case{INFINITY, "-:-"}})
        EXPECT_EQ(durationText(c.seconds), c.duration) << c.seconds;
    // clockText takes a whole second count in the same minutes:seconds form: 187 = 3*60+7 gives
    // 3:07.
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(187), "3:07");
    EXPECT_EQ(clockText(3725), "62:05");
    // A track of 3 min 7.6 s ends for the clock when the time text reaches 3:07.
    EXPECT_EQ(clockText(wholeSeconds(MediaTime::seconds(187.0))), durationText(187.6));
    // wholeSeconds truncates, so 186.99 becomes 186 and shows 3:06, one second short of the 3:07
    // duration text.
    EXPECT_NE(clockText(wholeSeconds(MediaTime::seconds(186.99))), durationText(187.6));
    // Indefinite and invalid media times count as 0 seconds, so the clock shows 0:00 for them.
    EXPECT_EQ(wholeSeconds(MediaTime::indefiniteTime()), 0);
    EXPECT_EQ(wholeSeconds(MediaTime::invalid()), 0);
}

// Both directions wrap: next of index 2 in three tracks is 0 and previous of 0 is 2. A list of one
// or of zero always yields 0. The indices 7 and -1, both outside three tracks, each give next 0
// and previous 2.
TEST(AudioClock, TheIndexWrapsAtBothEndsOfTheList) {
    struct Case {
        std::int64_t index;
        std::size_t count;
        std::int64_t next, previous;
    };
    for (const Case& c : {Case{0, 3, 1, 2}, Case{1, 3, 2, 0}, Case{2, 3, 0, 1}, Case{0, 1, 0, 0}, Case{0, 0, 0, 0},
                          Case{7, 3, 0, 2}, Case{-1, 3, 0, 2}}) {
        EXPECT_EQ(nextTrackIndex(c.index, c.count), c.next) << c.index << "/" << c.count;
        EXPECT_EQ(previousTrackIndex(c.index, c.count), c.previous) << c.index << "/" << c.count;
    }
}

// seekStep adds delta seconds in the time's own timescale. 2.5 s at 1,000,000 plus 1.0 gives value
// 3,500,000 on the same scale. 0.5 s minus 1 gives -500,000 and is not clamped at zero. On a scale
// of 1, 7 steps to 8.
TEST(AudioClock, ASeekStepMovesOneSecondInTheTimesOwnScaleWithNoLowerBound) {
    struct Case {
        MediaTime now;
        double delta;
        MediaTime target;
    };
    for (const Case& c : {Case{MediaTime::make(2'500'000, 1'000'000), 1.0, MediaTime::make(3'500'000, 1'000'000)},
                          Case{MediaTime::make(500'000, 1'000'000), -1.0, MediaTime::make(-500'000, 1'000'000)},
                          Case{MediaTime::make(7, 1), 1.0, MediaTime::make(8, 1)}}) {
        MediaTime t = seekStep(c.now, c.delta);
        // Value and timescale are compared apart, so an equal time written on another scale would
        // not pass.
        EXPECT_EQ(t.value, c.target.value) << c.now.value << "/" << c.now.timescale;
        EXPECT_EQ(t.timescale, c.target.timescale);
    }
}

// trackTitle percent-decodes twice: "Rock%2520One" becomes "Rock%20One" and then "Rock One".
// "100%" is not valid encoding and gives "". "plain" passes through unchanged. Index 4 (past the
// end) and -1 both give "".
TEST(AudioTitles, DecodedTwiceAndEmptyWhenMissingOrNotPercentEncoding) {
    const std::vector<std::string> titles = {"Rock%2520One", "Caf%C3%A9", "100%", "plain"};
    EXPECT_EQ(trackTitle(titles, 0), "Rock One");
    // "%C3%A9" decodes as UTF-8 bytes into the single character é.
    EXPECT_EQ(trackTitle(titles, 1), "Café");
    EXPECT_EQ(trackTitle(titles, 2), "");
    EXPECT_EQ(trackTitle(titles, 3), "plain");
    EXPECT_EQ(trackTitle(titles, 4), "");
    EXPECT_EQ(trackTitle(titles, -1), "");
    // characterCount counts characters, not bytes: é takes two bytes in UTF-8 but counts as 1.
    EXPECT_EQ(platform::characterCount("é"), 1u);
    EXPECT_EQ(platform::characterCount("ab"), 2u);
}

// displayForKind maps a source kind and track count to the player's default artwork and the
// controls it shows. Every known kind shows the time.
TEST(AudioKinds, EachKindShowsItsControlsAndDefaultArtwork) {
    struct Case {
        const char* type;
        std::size_t tracks;
        const char* artwork;
        bool seek, nextPrevious, onAir;
    };
    for (const Case& c : {Case{"SoundCloud", 3, "sound_custom.jpg", true, true, false},
                          Case{"Dirble", 1, "sound_radio_dirble.png", true, false, false},
                          Case{"Dirble", 2, "sound_radio_dirble.png", true, true, false},
                          Case{"Custom", 1, "sound_custom.jpg", true, true, false},
                          Case{"RssFeed", 4, "sound_album_rss.jpg", true, true, false},
                          Case{"CustomRadio", 1, "sound_Cradio_pls.png", false, false, true}}) {
        // The result may be empty, so the assertion ends this case before any dereference.
        auto d = displayForKind(c.type, c.tracks);
        ASSERT_TRUE(d) << c.type;
        EXPECT_EQ(d->defaultArtwork, c.artwork) << c.type;
        EXPECT_EQ(d->seekControlsShown, c.seek) << c.type;
        // Dirble alone in the table depends on the count: one track hides next/previous and two
        // show them. CustomRadio hides seek and next/previous and shows the on-air mark.
        EXPECT_EQ(d->nextPreviousShown, c.nextPrevious) << c.type << " " << c.tracks;
        EXPECT_EQ(d->onAirShown, c.onAir) << c.type;
        EXPECT_TRUE(d->timeShown) << c.type;
    }
    // Each kind also sets its own artwork flags: RssFeed treats null as none, SoundCloud takes the
    // first of the list, and Custom uses aspect fit.
    EXPECT_TRUE(displayForKind("RssFeed", 1)->nullIsNone);
    EXPECT_TRUE(displayForKind("SoundCloud", 1)->firstOfList);
    EXPECT_TRUE(displayForKind("Custom", 1)->aspectFit);
    // An unknown kind, or a known one in other letter case, gives no display at all.
    EXPECT_FALSE(displayForKind("Podcast", 1));
    EXPECT_FALSE(displayForKind("customradio", 1));
}

// playListEntries pairs title i with date pieces 2i and 2i+1, joined with ", ". Titles are kept
// undecoded ("B%20b"), and the leading blank of " 1 Jun" yields two spaces.
TEST(AudioPlayList, DatesPairWithTitlesOnlyWhenThereAreTwoPerTitle) {
    const std::vector<std::string> titles = {"A", "B%20b", "C", "D"};
    std::vector<std::string> eight = {"Mon", " 1 Jun", "Tue", " 2 Jun", "Wed", " 3 Jun", "Thu", " 4 Jun"};
    auto entries = playListEntries(titles, eight);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "A, Mon,  1 Jun");
    EXPECT_EQ(entries[1], "B%20b, Tue,  2 Jun");
    EXPECT_EQ(entries[3], "D, Thu,  4 Jun");
    // Seven pieces halve to three: the bare titles.
    EXPECT_EQ(playListEntries(titles, {eight.begin(), eight.end() - 1}), titles);
    // Nine pieces halve to four: the ninth is not used.
    auto nine = eight;
    nine.push_back("extra");
    EXPECT_EQ(playListEntries(titles, nine)[3], "D, Thu,  4 Jun");
    EXPECT_EQ(playListEntries(titles, {}), titles);
}

// On phones the screen height picks the player layout: 480 gives _iP4, 667 _ip6 and 736 _ip6p.
// 568, and a height like 320 that matches none, give the base name. Tablets get _iPad whatever the
// measure.
TEST(AudioLayouts, ByDeviceAndScreenHeight) {
    struct Case {
        bool tablet;
        double measure;
        const char* player;
    };
    for (const Case& c :
         {Case{false, 480, "AVPlayerSampleViewController_iP4"}, Case{false, 568, "AVPlayerSampleViewController"},
          Case{false, 667, "AVPlayerSampleViewController_ip6"}, Case{false, 736, "AVPlayerSampleViewController_ip6p"},
          Case{false, 320, "AVPlayerSampleViewController"}, Case{true, 1024, "AVPlayerSampleViewController_iPad"},
          Case{true, 480, "AVPlayerSampleViewController_iPad"}})
        EXPECT_EQ(playerNibName(c.tablet, c.measure), c.player) << c.measure;
    struct ListCase {
        double height;
        const char* nib;
    };
    // playListNibName has no device flag: 1024 gives _iPad, and so does 320, unlike the player
    // layout where 320 gave the base name.
    for (const ListCase& c :
         {ListCase{480, "PlayListViewController_iP4"}, ListCase{568, "PlayListViewController"},
          ListCase{667, "PlayListViewController_ip6"}, ListCase{736, "PlayListViewController_ip6p"},
          ListCase{1024, "PlayListViewController_iPad"}, ListCase{320, "PlayListViewController_iPad"}})
        EXPECT_EQ(playListNibName(c.height), c.nib) << c.height;
}

// splitTimedTitle splits at the first " - " with blanks on both sides. "A - B - C" gives artist A
// and song "B - C", and either side may be empty. "A-B" has no blanks around the hyphen, so it
// gives nothing, as do text without a separator and "".
TEST(AudioTimedTitles, ArtistAndSongAroundTheFirstSeparator) {
    struct Case {
        const char* text;
        bool split;
        const char* artist;
        const char* song;
    };
    for (const Case& c : {Case{"Simon & Garfunkel - The Boxer", true, "Simon & Garfunkel", "The Boxer"},
                          Case{" - Station Jingle", true, "", "Station Jingle"}, Case{"A - B - C", true, "A", "B - C"},
                          Case{"Artist - ", true, "Artist", ""}, Case{"Radio One Live", false, "", ""},
                          Case{"A-B", false, "", ""}, Case{"", false, "", ""}}) {
        auto t = splitTimedTitle(c.text);
        ASSERT_EQ(t.has_value(), c.split) << c.text;
        if (!t) continue;
        EXPECT_EQ(t->artist, c.artist) << c.text;
        EXPECT_EQ(t->song, c.song) << c.text;
    }
}

// The URL is the base plus "2.0/?method=track.getInfo", then api_key, artist, track and
// format=json. Each value goes through queryValue, so blanks become + and & becomes %26.
TEST(AudioLookups, TheLastFmRequestEncodesEachValueWithBlanksAsPlus) {
    EXPECT_EQ(
        lastFmTrackInfoUrl("http://lastfm.test/", "7e2a917820eeaff1c05d83dd57840105", "Simon & Garfunkel", "The Boxer"),
        "http://lastfm.test/2.0/?method=track.getInfo&api_key=7e2a917820eeaff1c05d83dd57840105"
        "&artist=Simon+%26+Garfunkel&track=The+Boxer&format=json");
    // A value cannot add fields of its own.
    EXPECT_EQ(queryValue("a&api_key=x#y"), "a%26api_key%3Dx%23y");
    // Non-ASCII text is escaped as its UTF-8 bytes: ö becomes %C3%B6. An empty value stays empty.
    EXPECT_EQ(queryValue("Motörhead"), "Mot%C3%B6rhead");
    EXPECT_EQ(queryValue(""), "");
    EXPECT_EQ(queryValue(" "), "+");
}

// term joins song and artist with a blank ("Ein+Lied+Die+Band"). songTerm and artistTerm repeat
// them apart, after the fixed media=music and entity=song.
TEST(AudioLookups, AGermanSongSearch) {
    EXPECT_EQ(storeSearchUrl("https://store.test/search", "DE", "Ein Lied", "Die Band"),
              "https://store.test/search?country=DE&media=music&entity=song&term=Ein+Lied+Die+Band"
              "&songTerm=Ein+Lied&artistTerm=Die+Band");
}

// readAlbumArtReply walks track → album → image. replied is true for any JSON body, including "[]"
// and an error object, and false for empty or non-JSON text. hasImages needs image to be an array.
// address is the "#text" string of element index 3, so three images, a missing "#text" or a number
// there all give "".
TEST(AudioLookups, AlbumArtRepliesAreReadLevelByLevel) {
    struct Case {
        const char* body;
        bool replied, hasImages;
        const char* address;
    };
    const char* four =
        R"({"track":{"album":{"image":[{"#text":"s"},{"#text":"m"},{"#text":"l"},{"#text":"http://art.test/xl.png"}]}}})";
    for (const Case& c : {
             Case{four, true, true, "http://art.test/xl.png"},
             Case{R"({"track":{"album":{"image":[{"#text":"s"},{"#text":"m"},{"#text":"l"}]}}})", true, true, ""},
             Case{R"({"track":{"album":{"image":[1,2,3,{"size":"xl"}]}}})", true, true, ""},
             Case{R"({"track":{"album":{"image":[1,2,3,{"#text":7}]}}})", true, true, ""},
             Case{R"({"track":{"album":{"image":"none"}}})", true, false, ""},
             Case{R"({"track":{"album":[]}})", true, false, ""},
             Case{R"({"track":"x"})", true, false, ""},
             Case{R"({"error":6,"message":"Track not found"})", true, false, ""},
             Case{"[]", true, false, ""},
             Case{"", false, false, ""},
             Case{"<html>", false, false, ""},
         }) {
        auto r = readAlbumArtReply(c.body);
        EXPECT_EQ(r.replied, c.replied) << c.body;
        EXPECT_EQ(r.hasImages, c.hasImages) << c.body;
        EXPECT_EQ(r.address, c.address) << c.body;
    }
}

// replied holds for any JSON, even "null". resultCount is the length of the results array, and 0
// when results is an object. storeAddress is the first result's trackViewUrl only when that is a
// string; later results ("x") are never read.
TEST(AudioLookups, StoreRepliesGiveTheFirstResultsPage) {
    struct Case {
        const char* body;
        bool replied;
        std::size_t count;
        const char* page;  // nullptr: none
    };
    for (const Case& c :
         {Case{R"({"results":[{"trackViewUrl":"https://s.test/1"},{"trackViewUrl":"x"}]})", true, 2,
               "https://s.test/1"},
          Case{R"({"results":[{"trackName":"no page"}]})", true, 1, nullptr},
          Case{R"({"results":[{"trackViewUrl":5}]})", true, 1, nullptr},
          Case{R"({"results":["text"]})", true, 1, nullptr},
          Case{R"({"resultCount":0,"results":[]})", true, 0, nullptr}, Case{R"({"results":{}})", true, 0, nullptr},
          Case{"null", true, 0, nullptr}, Case{"", false, 0, nullptr}}) {
        auto r = readAppStoreReply(c.body);
        EXPECT_EQ(r.replied, c.replied) << c.body;
        EXPECT_EQ(r.resultCount, c.count) << c.body;
        EXPECT_EQ(r.storeAddress.has_value(), c.page != nullptr) << c.body;
        // Checking both avoids dereferencing when the has_value expectation above already failed.
        if (c.page && r.storeAddress) {
            EXPECT_EQ(*r.storeAddress, c.page);
        }
    }
}

// The app name comes after "on" and before the fixed " App,", so "Radio App" reads "Radio App
// App", and it is named again at the end.
TEST(AudioLookups, TheShareTextNamesTheAppTwice) {
    EXPECT_EQ(shareText("The Boxer", "Radio App"),
              "I am Listening to The Boxer on Radio App App, Download the App now from iTunes or Google Play by "
              "searching for Radio App");
}

}  // namespace
}  // namespace tovimar::audio
