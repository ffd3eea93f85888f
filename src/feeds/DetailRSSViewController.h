#pragma once
// One item of the RSS list: a title bar with the app name and Back, and a web
// view that loads the item's link, with a spinner while a page loads.

#include <memory>
#include <optional>
#include <string>

#include "platform/text/FeedParser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class DetailRSSViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the list gives the article.
    struct Launch {
        std::string nibName = "DetailRSSViewController";
        std::shared_ptr<platform::FeedItem> item;  // its date and summary are read at load
        std::string appName;                       // the heading
        std::string feedURL;                       // the item's link, loaded in the web view
        std::string imgSrc;                        // the item's thumbnail address, or empty; not shown
        std::string headerStr;                     // the item's plain-text title; not shown
    };

    explicit DetailRSSViewController(Launch launch);
    std::string className() const override { return "DetailRSSViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void backAction();

    // Web view reports: they drive the spinner.
    void webViewDidStartLoad(platform::ui::WebView&) override;
    void webViewDidFinishLoad(platform::ui::WebView&) override;
    void webViewDidFailLoadWithError(platform::ui::WebView&, const platform::ui::Error&) override;

    // ---- what the screen holds, for the tests ----
    const Launch& launch() const { return launch_; }
    // The item's date in the medium date and time styles; none without a date.
    const std::optional<std::string>& dateString() const { return dateString_; }
    const std::string& summaryString() const { return summaryString_; }
    const std::shared_ptr<platform::ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<platform::ui::Button>& backbtn() const { return backbtn_; }
    const std::shared_ptr<platform::ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return activityIndicator; }

private:
    Launch launch_;
    std::optional<std::string> dateString_;
    std::string summaryString_;
    std::shared_ptr<platform::ui::Label> headingLabel_;
    std::shared_ptr<platform::ui::Button> backbtn_;
    std::shared_ptr<platform::ui::TableView> tableView;  // declared by the layout; holds nothing
    std::shared_ptr<platform::ui::WebView> webView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
};

}  // namespace tovimar
