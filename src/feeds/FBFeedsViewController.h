#pragma once
// The social-network page feed: the menu screen header's title bar, a page
// header with the page's picture, name, category and like count, and the
// page's posts ten at a time, with a load-more row while more may follow.
// Everything loads (blocking, with a time-out) while the view loads.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
    void buildPageHeader(double VW);
    std::string pageIdNow() const;

    Launch launch_;

    // ---- feed state ----
    std::string access_token;
    nlohmann::json dataArr_ = nlohmann::json::array();
    std::optional<std::string> nextPageDataStr;

    // ---- views ----
    MenuHeader header_{MenuHeaderOptions::forFeedScreen()};
    std::shared_ptr<platform::ui::View> headingView, separatorLine_;
    std::shared_ptr<platform::ui::ImageView> imgProfile;
    std::shared_ptr<platform::ui::Label> nameProfileLabel_, descProfileLabel_, likesLabel_;
    std::shared_ptr<platform::ui::TableView> feedsTableView_;
    std::shared_ptr<platform::ui::LayoutConstraint> heightConstraint;
};

}  // namespace tovimar
