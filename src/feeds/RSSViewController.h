#pragma once
// The RSS and Atom feed list: downloads one feed with the feed parser, lists
// its items newest first (title, date-and-summary line, a thumbnail from the
// first picture of the item's content) and opens an item with a link in the
// article screen. Back closes it (and tells the page, when the opener gave one).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/FeedParser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class CustomTableViewCell;

class RSSViewController : public platform::ui::ViewController,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public platform::FeedParserDelegate {
public:
    // What the opener gives the list.
    struct Launch {
        std::string nibName = "RSSViewController";
        std::optional<std::string> feedURL;  // none when the opener could not make one
        std::string appName;                 // the heading
        // The page Back's "firstPageCall('true');" goes to; optional (the router gives none).
        std::weak_ptr<platform::ui::WebView> page;
    };

    explicit RSSViewController(Launch launch);
    ~RSSViewController() override;
    std::string className() const override { return "RSSViewController"; }

    // The layout: title bar with the heading and Back, the table below.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;

    // Actions.
    void backAction();
    void refresh();
    void updateTableWithParsedItems();
    // Shows the placeholder, then the picture at `url` when it arrives.
    void loadImageInBGThreadOfImageview(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                        const std::string& url);

    // ---- the table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

    // ---- the feed parser's reports ----
    void feedParserDidStart(platform::FeedParser&) override;
    void didParseFeedInfo(platform::FeedParser&, const platform::FeedInfo& info) override;
    void didParseFeedItem(platform::FeedParser&, const std::shared_ptr<platform::FeedItem>& item) override;
    void feedParserDidFinish(platform::FeedParser&) override;
    void didFailWithError(platform::FeedParser&, const platform::ui::Error& error) override;

    // ---- what the screen shows, for the tests ----
    const Launch& launch() const { return launch_; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<platform::ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<platform::ui::Button>& backBtn() const { return backBtn_; }
    const std::vector<std::shared_ptr<platform::FeedItem>>& parsedItemsList() const { return parsedItems; }
    const std::string& screenTitle() const;
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return activityIndicator; }
    const std::shared_ptr<platform::ui::ImageView>& titleBarImage() const { return titleImageView; }

private:
    void configureTitleBar(double width);
    void textOnlyLayout(CustomTableViewCell& cell, const std::string& title, const std::string& subtitle);
    std::shared_ptr<RSSViewController> self();

    Launch launch_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Label> headingLabel_;
    std::shared_ptr<platform::ui::Button> backBtn_;
    std::vector<std::shared_ptr<platform::FeedItem>> itemsToDisplay;
    std::shared_ptr<platform::FeedParser> feedParser;
    std::vector<std::shared_ptr<platform::FeedItem>> parsedItems;
    std::string imgSrc;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<platform::ui::View> titleBar;
    std::shared_ptr<platform::ui::ImageView> titleImageView;
    bool mirrored_ = false;
};

}  // namespace tovimar
