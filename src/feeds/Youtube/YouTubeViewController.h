#pragma once
// The YouTube screen: an embedded player that plays one video, the list of a
// channel's videos, a term search or a playlist below it, and a title bar
// with the app name and Back. A row tap plays its video; with auto-play on,
// the screen moves on to the next video of the list each time one ends.

#include <memory>
#include <string>
#include <vector>

#include "feeds/FeedRequests.h"
#include "feeds/Youtube/YouTubeQueries.h"
#include "menu/MenuHeader.h"
#include "platform/core/RunLoop.h"
#include "platform/media/YouTubePlayerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class YouTubeViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::media::YouTubePlayerViewDelegate {
public:
    // What the opener gives the screen.
    struct Launch {
        std::string nibName = "YouTubeViewController";
        std::string videoID;                           // the video played first
        std::string openAutoPlay;                      // "NO" turns auto-play off
        std::vector<std::string> songsIndex;           // the video ids of the page's own list
        std::string channelId, listType, playlistAPI;  // what the list below asks for
        std::string appName;                           // the title; "%20" stands for a blank
    };

    explicit YouTubeViewController(Launch launch);
    ~YouTubeViewController() override;
    std::string className() const override { return "YouTubeViewController"; }

    // The layout: background views, the player and the table.
    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;

    // The list's first page (and, from the load-more row, the next), asked
    // without waiting: the page fills the list when it comes, and a page
    // that cannot be had is told by an alert.
    void showMorePages();
    // The timed steps of playing.
    void play();
    void checkPlay();
    void state();
    void backButtonClicked();
    void backAction() { backButtonClicked(); }

    // ---- the table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

    // ---- what the screen holds, for the tests ----
    // The opener's values; the title's "%20" are blanks once the view has loaded.
    const Launch& launch() const { return launch_; }
    // The position in the fetched list of the video playing; -1: none.
    int flag() const { return flag_; }
    const youtube::Entries& entries() const { return entries_; }
    const std::shared_ptr<platform::media::YouTubePlayerView>& ytView() const { return ytView_; }
    const std::shared_ptr<platform::ui::TableView>& songsListTableView() const { return songsListTableView_; }
    const MenuHeader& header() const { return header_; }
    // The poll timers running (one per start of auto-play).
    std::size_t pollCount() const { return polls_; }

    // The fixed player variables sent with every load.
    static const platform::media::YouTubePlayerVariables& playerVars();

private:
    bool autoPlay() const { return launch_.openAutoPlay != "NO"; }
    void loadVideo(const std::string& id);
    void fetchPage(bool next);
    void pageArrived(const feeds::FeedReply& reply);
    void startPoll(double interval);
    void schedule(double seconds, void (YouTubeViewController::*step)());
    std::shared_ptr<YouTubeViewController> self();

    Launch launch_;
    int flag_ = -1;
    youtube::Entries entries_;
    std::string nextPageDataStr;
    platform::HttpClient::Handle fetch_;  // the page on its way
    std::shared_ptr<platform::media::YouTubePlayerView> ytView_;
    std::shared_ptr<platform::ui::TableView> songsListTableView_;
    MenuHeader header_{MenuHeaderOptions::forYouTubeScreen()};

    // Every delayed play and poll: cancelled when the screen closes or goes.
    platform::TimerGroup timers_;
    std::size_t polls_ = 0;
    bool closed_ = false;
};

}  // namespace tovimar
