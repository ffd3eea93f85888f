#include "feeds/DetailRSSViewController.h"

#include "common/ArabicFrame.h"
#include "feeds/FeedTitleBar.h"
#include "feeds/RSSRules.h"
#include "platform/net/Url.h"
#include "platform/text/Locale.h"

namespace tovimar {

using namespace platform::ui;

DetailRSSViewController::DetailRSSViewController(std::string nibName) : ViewController(std::move(nibName)) {}

void DetailRSSViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double W = root->bounds().width();
    std::weak_ptr<DetailRSSViewController> weak = std::static_pointer_cast<DetailRSSViewController>(shared_from_this());
    auto titleBar = makeFeedTitleBar(W, [weak] {
        if (auto s = weak.lock()) s->backAction();
    });
    headingLabel = titleBar.heading;
    backbtn = titleBar.back;
    tableView = std::make_shared<TableView>(Rect(0, 44, W, 0));
    tableView->setHidden(true);
    root->addSubview(tableView);
    root->addSubview(titleBar.bar);
}

void DetailRSSViewController::viewDidLoad() {
    if (item && item->date) dateString = platform::formatDate(*item->date, platform::DateStyle::Medium, platform::DateStyle::Medium);
    summaryString = item ? rss::summaryText(*item) : "[No Summary]";
    headingLabel->text = appName;

    const double W = view()->bounds().width(), H = view()->bounds().height();
    webView = std::make_shared<WebView>(Rect(0, 44, W, H - 44));
    view()->addSubview(webView);
    auto me = std::static_pointer_cast<DetailRSSViewController>(shared_from_this());
    webView->setDelegate(std::shared_ptr<WebViewDelegate>(me, static_cast<WebViewDelegate*>(this)));
    webView->scalesPageToFit = true;
    // The list opens only web addresses; anything else loads nothing.
    if (rss::isArticleLink(feedURL)) webView->loadRequest(URLRequest::withString(feedURL));

    activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    activityIndicator->setFrame(Rect(W / 2 - 20, H / 2 - 20, 40, 40));
    view()->addSubview(activityIndicator);

    if (auto* super = backbtn->superview()) backbtn->setFrame(ArabicFrame::setSupportArabic(backbtn->frame(), super->frame()));
}

void DetailRSSViewController::backAction() { dismissViewController(true); }

void DetailRSSViewController::webViewDidStartLoad(WebView&) { activityIndicator->startAnimating(); }
void DetailRSSViewController::webViewDidFinishLoad(WebView&) { activityIndicator->stopAnimating(); }
// A load cut short by a newer one leaves the spinner to the newer load.
void DetailRSSViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    if (error.code != platform::ui::url_error::Cancelled) activityIndicator->stopAnimating();
}

}  // namespace tovimar
