// The play list overlay: opening over the player with the entries the player
// composes, searching with case and diacritics ignored, choosing a row (the
// player jumps to that track), cancel and close.

#include <gtest/gtest.h>

#include "media/AudioTestSupport.h"
#include "media/PlayListViewController.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/Window.h"

namespace tovimar::test {
namespace {

// Each test opens the player on tracks that never load, then reads the overlay through its table,
// the way the user sees it, rather than through the controller's raw titles.
class PlayList : public AudioAppTest {
protected:
    // Opens the player on `titles` (tracks that are never loaded) and its play list.
    PlayListViewController& open(const std::vector<std::string>& titles, const std::string& dates = "") {
        std::vector<std::string> tracks;
        // Each track is the refused loopback address plus its index, e.g. three titles give
        // "…0.mp3", "…1.mp3" and "…2.mp3", so the addresses differ but none ever loads.
        const std::string nowhere = LoopbackServer::refusedUrl("/");
        for (std::size_t i = 0; i < titles.size(); ++i) tracks.push_back(nowhere + std::to_string(i) + ".mp3");
        EXPECT_FALSE(openPlayer(tracks, titles, "Custom", "", "Radio%20App", dates));
        // Both TouchDown and a tap are sent, so an action bound to either event runs before the
        // overlay is looked up.
        button("playlist").sendActions(platform::ui::ControlEvent::TouchDown);
        button("playlist").tap();
        return overlay();
    }
    // The overlay shown over the player, found through its table's data source.
    PlayListViewController& overlay() {
        // Looks only at the player's top-level subviews for "playlist-root", then at that view's
        // direct children for a table whose weak data source, once locked, is the list; anything
        // deeper is not found.
        for (const auto& v : screen().view()->subviews())
            if (v->identifier() == "playlist-root")
                for (const auto& part : v->subviews())
                    if (auto* table = dynamic_cast<platform::ui::TableView*>(part.get()))
                        if (auto* list = dynamic_cast<PlayListViewController*>(table->dataSource.lock().get()))
                            return *list;
        // Throws instead of returning, so tests that need to know whether the overlay is gone use
        // shown(), which never throws.
        throw std::runtime_error("no play list shown");
    }
    bool shown() {
        for (const auto& v : screen().view()->subviews())
            if (v->identifier() == "playlist-root") return true;
        return false;
    }
    // Asks the list itself for each cell of section 0, so the strings are the decoded, filtered
    // text and not the raw titles.
    std::vector<std::string> rows() {
        auto& list = overlay();
        std::vector<std::string> out;
        auto& table = this->table(list);
        for (int i = 0; i < table.numberOfRowsInSection(0); ++i)
            out.push_back(list.cellForRowAtIndexPath(table, {0, i})->textLabel()->text);
        return out;
    }
    // The overlay's table and search bar.
    static platform::ui::TableView& table(PlayListViewController& list) {
        return viewNamed<platform::ui::TableView>(*list.view(), "playlist");
    }
    static platform::ui::SearchBar& searchBar(PlayListViewController& list) {
        return viewNamed<platform::ui::SearchBar>(*list.view(), "playlist-search");
    }
    void search(const std::string& text) { searchBar(overlay()).type(text); }
    // ASSERT_TRUE here leaves only this helper on failure; the calling test then goes on with its
    // own checks.
    void choose(int row) { ASSERT_TRUE(table(overlay()).tapRow({0, row})); }
};

// The expected _ip6 nib and the height of 667 follow the height of the fixture's screen; the
// search bar sits at y 44 with height 44, so the table starts at 44 + 44 = 88.
TEST_F(PlayList, OpensOverThePlayerWithTheTitlesAsGivenAndTheLayoutOfTheScreenHeight) {
    auto& list = open({"Rock%20One", "Jazz", "rock%20two"});
    EXPECT_EQ(list.nibName(), "PlayListViewController_ip6");
    EXPECT_EQ(list.view()->frame(), platform::ui::Rect(0, 0, screen().view()->frame().width(), 667));
    EXPECT_EQ(list.titles(), (std::vector<std::string>{"Rock%20One", "Jazz", "rock%20two"}));
    // titles() keeps the strings percent-encoded, while the rows show them decoded, "%20" becoming
    // a space.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Rock One", "Jazz", "rock two"}));
    EXPECT_EQ(button("playlist").image(platform::ui::ControlState::Highlighted)->name, "img_btn_playlist_pressed.png");
    EXPECT_EQ(searchBar(list).frame(), platform::ui::Rect(0, 44, list.view()->frame().width(), 44));
    EXPECT_EQ(table(list).frame().y(), 88);
    // KeepAlive holds the open list; the close and choose tests check that it lets go.
    EXPECT_TRUE(platform::KeepAlive::current().holds(&list));
}

TEST_F(PlayList, DatesPairedWithTheTitlesShowInTheRows) {
    // Decoded, the dates read "Mon, 1 Jun,Tue, 2 Jun"; as the expected rows show, title and pieces
    // are joined with ", ", so the leading space of " 1 Jun" gives the doubled space.
    open({"A", "B"}, "Mon%2C%201%20Jun,Tue%2C%202%20Jun");
    // The command splits the decoded dates at commas; two pieces make one entry's date.
    EXPECT_EQ(rows(), (std::vector<std::string>{"A, Mon,  1 Jun", "B, Tue,  2 Jun"}));
}

// "ROCK" keeps full rows 0 and 2; choosing filtered row 1 must map back to full index 2, then
// close the overlay and empty KeepAlive.
TEST_F(PlayList, ASearchIgnoresCaseAndChoosingAFilteredRowSendsItsPlaceInTheFullList) {
    open({"Rock%20One", "Jazz", "rock%20two"});
    search("ROCK");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Rock One", "rock two"}));
    choose(1);
    EXPECT_EQ(screen().currentTrackIndex(), 2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(platform::KeepAlive::current().count(), 0u);
}

TEST_F(PlayList, ASearchIgnoresDiacritics) {
    open({"Caf%C3%A9%20Noir", "Tea"});
    search("cafe");
    EXPECT_EQ(rows(), std::vector<std::string>{"Café Noir"});
    search("CAFÉ");
    EXPECT_EQ(rows(), std::vector<std::string>{"Café Noir"});
}

// "Same" sits at full indexes 1 and 4; choosing filtered row 1, the second "Same", still gives 1,
// because the first equal title in the full list is taken.
TEST_F(PlayList, OfTwoEqualTitlesTheFirstIsChosen) {
    open({"Intro", "Same", "Other", "Outro", "Same"});
    search("sam");
    EXPECT_EQ(rows().size(), 2u);
    choose(1);
    EXPECT_EQ(screen().currentTrackIndex(), 1);
}

// A first search that matches nothing keeps both rows; after a search has matched, a search that
// matches nothing shows none.
TEST_F(PlayList, AFirstSearchThatFindsNothingKeepsTheFullListALaterOneEmptiesIt) {
    open({"One", "Two"});
    search("zzz");
    EXPECT_EQ(rows().size(), 2u);
    search("one");
    EXPECT_EQ(rows(), std::vector<std::string>{"One"});
    search("zzz");
    EXPECT_TRUE(rows().empty());
    // Clearing the search shows everything again, and a row then is the row itself.
    search("");
    EXPECT_EQ(rows().size(), 2u);
    // After the search is cleared, the rows are the full list again, so row 1 is track 1 with no
    // mapping.
    choose(1);
    EXPECT_EQ(screen().currentTrackIndex(), 1);
}

TEST_F(PlayList, CancelShowsTheFullList) {
    open({"One", "Two", "Three"});
    search("two");
    ASSERT_TRUE(searchBar(overlay()).tapCancel());
    EXPECT_EQ(rows().size(), 3u);
    // Cancel brings back all three rows, yet filtered() stays true.
    EXPECT_TRUE(overlay().filtered());
}

// "%FF" alone is not valid UTF-8, so its row shows empty text and a search for "h" does not match
// it, while "Hits" still decodes and matches.
TEST_F(PlayList, ATitleThatIsNotPercentEncodingShowsNoTextAndMatchesNothing) {
    open({"Bad%FF", "Hits"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"", "Hits"}));
    search("h");
    EXPECT_EQ(rows(), std::vector<std::string>{"Hits"});
}

// Closing leaves the track at 0, hides the overlay and empties KeepAlive, just as choosing a row
// does.
TEST_F(PlayList, CloseTellsThePlayerNothing) {
    open({"One", "Two"});
    ASSERT_TRUE(viewNamed<platform::ui::Button>(*overlay().view(), "playlist-close").tap());
    EXPECT_FALSE(shown());
    EXPECT_EQ(screen().currentTrackIndex(), 0);
    EXPECT_EQ(platform::KeepAlive::current().count(), 0u);
}

}  // namespace
}  // namespace tovimar::test
