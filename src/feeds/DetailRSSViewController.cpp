#include "feeds/DetailRSSViewController.h"

#include "common/ArabicFrame.h"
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
    auto bar = std::make_shared<View>(Rect(0, 0, W, 44));
    bar->setBackgroundColor(Color::white(0.2));
    headingLabel = std::make_shared<Label>(Rect(50, 0, W - 100, 44));
    headingLabel->textAlignment = TextAlignment::Center;
    headingLabel->textColor = Color::white();
    backbtn = std::make_shared<Button>();
    backbtn->setFrame(Rect(0, 0, 44, 44));
    backbtn->setImage(Image::named("back1.png"));
    std::weak_ptr<DetailRSSViewController> weak = std::static_pointer_cast<DetailRSSViewController>(shared_from_this());
    backbtn->addTarget("backAction:", [weak] {
        if (auto s = weak.lock()) s->backAction();
    });
    bar->addSubview(headingLabel);
    bar->addSubview(backbtn);
    tableView = std::make_shared<TableView>(Rect(0, 44, W, 0));
    tableView->setHidden(true);
    root->addSubview(tableView);
    root->addSubview(bar);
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
void DetailRSSViewController::webViewDidFailLoadWithError(WebView&, const Error&) { activityIndicator->stopAnimating(); }

}  // namespace tovimar
