#pragma once
// The social-network page feed: the menu screen header's title bar, a page
// header with the page's picture, name, category and like count, and the
// page's posts ten at a time, with a load-more row while more may follow.
// The screen shows at once; the token, the posts and the page information are
// asked without waiting (each within the feeds' request time-out) and fill it
// in as they come. A list that cannot be had is told by an alert that says
// whether the server could not be reached or its answer could not be read.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "feeds/FeedRequests.h"
#include "menu/MenuHeader.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class FBFeedsViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
public:
    // What the opener gives the screen.
    struct Launch {
        std::string urlMain;  // the page's address
        std::string appName;  // the title
    };

    explicit FBFeedsViewController(Launch launch);
    ~FBFeedsViewController() override;
    std::string className() const override { return "FBFeedsViewController"; }

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    void backButtonClicked();

    // The first page and the page information (the token is obtained first).
    void parsefeed();
    // The next page, from the load-more row.
    void loadNextPage();

    // ---- the table ----
    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<double> estimatedHeightForRowAtIndexPath(platform::ui::TableView&,
                                                           const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

    // ---- what the screen shows, for the tests ----
    const Launch& launch() const { return launch_; }
    // The posts listed so far.
    const nlohmann::json& dataArr() const { return dataArr_; }
    const MenuHeader& header() const { return header_; }
    const std::shared_ptr<platform::ui::Label>& nameProfileLabel() const { return nameProfileLabel_; }
    const std::shared_ptr<platform::ui::Label>& descProfileLabel() const { return descProfileLabel_; }
    const std::shared_ptr<platform::ui::Label>& likesLabel() const { return likesLabel_; }
    const std::shared_ptr<platform::ui::View>& separatorLine() const { return separatorLine_; }
    const std::shared_ptr<platform::ui::TableView>& feedsTableView() const { return feedsTableView_; }

private:
    void obtainToken();
    void tokenArrived(const feeds::FeedReply& reply);
    void firstPageArrived(const feeds::FeedReply& reply);
    void pageInfoArrived(const feeds::FeedReply& reply);
    void nextPageArrived(const feeds::FeedReply& reply);
    // Asks `url`; `arrived` hears the reply while the screen is open.
    platform::HttpClient::Handle ask(const std::string& url,
                                     void (FBFeedsViewController::*arrived)(const feeds::FeedReply&));
    // Tells the user that the list could not be had, once nothing covers the screen.
    void sayFailed(bool answered);
    void cancelRequests();
    void buildPageHeader(double VW);
    std::string pageIdNow() const;

    Launch launch_;

    // ---- feed state ----
    std::string access_token;
    nlohmann::json dataArr_ = nlohmann::json::array();
    std::optional<std::string> nextPageDataStr;
    // The requests on their way.
    platform::HttpClient::Handle token_, firstPage_, pageInfo_, nextPage_;

    // ---- views ----
    MenuHeader header_{MenuHeaderOptions::forFeedScreen()};
    std::shared_ptr<platform::ui::View> headingView, separatorLine_;
    std::shared_ptr<platform::ui::ImageView> imgProfile;
    std::shared_ptr<platform::ui::Label> nameProfileLabel_, descProfileLabel_, likesLabel_;
    std::shared_ptr<platform::ui::TableView> feedsTableView_;
    std::shared_ptr<platform::ui::LayoutConstraint> heightConstraint;
};

}  // namespace tovimar
