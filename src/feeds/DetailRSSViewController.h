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
    explicit DetailRSSViewController(std::string nibName = "DetailRSSViewController");
    std::string className() const override { return "DetailRSSViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void backAction();

    // Web view reports: they drive the spinner.
    void webViewDidStartLoad(platform::ui::WebView&) override;
    void webViewDidFinishLoad(platform::ui::WebView&) override;
    void webViewDidFailLoadWithError(platform::ui::WebView&, const platform::ui::Error&) override;

    // ---- fields ----
    std::shared_ptr<platform::FeedItem> item;
    std::string appName;
    std::string feedURL;
    std::string imgSrc;
    std::string headerStr;
    std::optional<std::string> dateString;  // medium date and time; none without a date
    std::string summaryString;
    std::shared_ptr<platform::ui::Label> headingLabel;
    std::shared_ptr<platform::ui::Button> backbtn;
    std::shared_ptr<platform::ui::TableView> tableView;  // declared by the layout; holds nothing
    std::shared_ptr<platform::ui::WebView> webView;
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return activityIndicator; }

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
};

}  // namespace tovimar
