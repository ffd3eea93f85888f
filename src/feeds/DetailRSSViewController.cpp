/*
 * Shows one RSS item. loadView adds the title bar, whose Back calls backAction, and a hidden,
 * empty table. viewDidLoad reads the launch item's date and summary, sets the heading, adds a web
 * view below the 44-point bar and a centred spinner, and loads the link. The web view's start,
 * finish and fail reports then start and stop the spinner.
 */
#include "feeds/DetailRSSViewController.h"

#include "common/ArabicFrame.h"
#include "feeds/FeedTitleBar.h"
#include "feeds/RSSRules.h"
#include "platform/net/Url.h"
#include "platform/text/Locale.h"

namespace tovimar {

using namespace platform::ui;

DetailRSSViewController::DetailRSSViewController(Launch launch)
    : ViewController(launch.nibName), launch_(std::move(launch)) {}

void DetailRSSViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double W = root->bounds().width();
    // The Back closure keeps only a weak pointer, so the title bar does not keep the controller
    // alive.
    std::weak_ptr<DetailRSSViewController> weak = std::static_pointer_cast<DetailRSSViewController>(shared_from_this());
    auto titleBar = makeFeedTitleBar(W, [weak] {
        if (auto s = weak.lock()) s->backAction();
    });
    headingLabel_ = titleBar.heading;
    backbtn_ = titleBar.back;
    tableView = std::make_shared<TableView>(Rect(0, 44, W, 0));
    tableView->setHidden(true);
    root->addSubview(tableView);
    root->addSubview(titleBar.bar);
}

void DetailRSSViewController::viewDidLoad() {
    // dateString_ stays empty when there is no item or the item has no date.
    if (launch_.item && launch_.item->date)
        dateString_ =
            platform::formatDate(*launch_.item->date, platform::DateStyle::Medium, platform::DateStyle::Medium);
    // Without an item the summary is the fixed "[No Summary]" text.
    summaryString_ = launch_.item ? rss::summaryText(*launch_.item) : "[No Summary]";
    headingLabel_->text = launch_.appName;

    const double W = view()->bounds().width(), H = view()->bounds().height();
    webView_ = std::make_shared<WebView>(Rect(0, 44, W, H - 44));
    view()->addSubview(webView_);
    auto me = std::static_pointer_cast<DetailRSSViewController>(shared_from_this());
    // This shared_ptr shares ownership with the controller itself while pointing at its
    // WebViewDelegate base.
    webView_->setDelegate(std::shared_ptr<WebViewDelegate>(me, static_cast<WebViewDelegate*>(this)));
    webView_->scalesPageToFit = true;
    // The list opens only web addresses; anything else loads nothing.
    if (rss::isArticleLink(launch_.feedURL)) webView_->loadRequest(URLRequest::withString(launch_.feedURL));

    activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    // The 40-point spinner is centred: on a 320 by 480 view its frame starts at 140, 220.
    activityIndicator->setFrame(Rect(W / 2 - 20, H / 2 - 20, 40, 40));
    view()->addSubview(activityIndicator);

    // The Back button's frame is passed with its superview's frame through
    // ArabicFrame::setSupportArabic. This is skipped when the button has no superview.
    if (auto* super = backbtn_->superview())
        backbtn_->setFrame(ArabicFrame::setSupportArabic(backbtn_->frame(), super->frame()));
}

void DetailRSSViewController::backAction() { dismissViewController(true); }

void DetailRSSViewController::webViewDidStartLoad(WebView&) { activityIndicator->startAnimating(); }
void DetailRSSViewController::webViewDidFinishLoad(WebView&) { activityIndicator->stopAnimating(); }
// A load cut short by a newer one leaves the spinner to the newer load.
void DetailRSSViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    if (error.code != platform::ui::url_error::Cancelled) activityIndicator->stopAnimating();
}

}  // namespace tovimar
