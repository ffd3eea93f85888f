#pragma once
// The RSS and Atom feed list: downloads one feed with the feed parser, lists
// its items newest first (title, date-and-summary line, a thumbnail from the
// first picture of the item's content) and opens an item with a link in the
// article screen. Back closes it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/FeedParser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class MainViewController;
class CustomTableViewCell;

class RSSViewController : public platform::ui::ViewController,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public platform::FeedParserDelegate {
public:
    explicit RSSViewController(std::string nibName = "RSSViewController");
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

    // ---- fields ----
    std::optional<std::string> feedURL;  // none when the opener could not make one
    std::string appName;
    std::weak_ptr<MainViewController> webviewController;  // optional; Back's page call goes there
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Label> headingLabel;
    std::shared_ptr<platform::ui::Button> backBtn;
    std::vector<std::shared_ptr<platform::FeedItem>> itemsToDisplay;

    // Screen state the tests read.
    const std::vector<std::shared_ptr<platform::FeedItem>>& parsedItemsList() const { return parsedItems; }
    const std::string& screenTitle() const;
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return activityIndicator; }
    const std::shared_ptr<platform::ui::ImageView>& titleBarImage() const { return titleImageView; }

private:
    void configureTitleBar(double width);
    void textOnlyLayout(CustomTableViewCell& cell, const std::string& title, const std::string& subtitle);
    std::shared_ptr<RSSViewController> self();

    std::shared_ptr<platform::FeedParser> feedParser;
    std::vector<std::shared_ptr<platform::FeedItem>> parsedItems;
    std::string imgSrc;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<platform::ui::View> titleBar;
    std::shared_ptr<platform::ui::ImageView> titleImageView;
    bool mirrored_ = false;
};

}  // namespace tovimar
