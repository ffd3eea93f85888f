/*
 * The in-app ad browser: a full-screen web view with a close button in its top corner. Addresses
 * go through `mayLoadInAdView` before loading, and link taps to device-supported addresses go to
 * the system instead. When a user agent is set, the browser fetches the page itself so that header
 * is sent. Redirects are checked the same way and update `url_`, and the collected body is loaded
 * with a base address derived from the last address. Closing asks the delegate first and dismisses
 * itself only when no delegate is left.
 */
#include "ads/BrezmontAdBrowserViewController.h"

#include "ads/AdClick.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace tovimar {

using platform::ui::Rect;

namespace {

// The largest page the browser fetches itself.
constexpr std::size_t kMaxPageBytes = 4u << 20;

}  // namespace

BrezmontAdBrowserViewController::BrezmontAdBrowserViewController(Launch launch)
    : url_(std::move(launch.url)),
      userAgent(std::move(launch.userAgent)),
      delegate(std::move(launch.delegate)),
      scalesPageToFit_(launch.scalesPageToFit) {}

const std::shared_ptr<platform::ui::WebView>& BrezmontAdBrowserViewController::webView() {
    // Built lazily, so `loadView` and `loadURL` share one web view.
    if (!webView_) {
        webView_ = std::make_shared<platform::ui::WebView>(Rect());
        webView_->setIdentifier("ad browser");
        using namespace platform::ui::autoresizing;
        webView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        webView_->scalesPageToFit = scalesPageToFit_;
        // The browser answers its own web view; nothing in it reaches the app's router.
        if (weak_from_this().lock()) webView_->setDelegate(selfAs<platform::ui::WebViewDelegate>());
    }
    return webView_;
}

void BrezmontAdBrowserViewController::loadView() {
    using namespace platform::ui::autoresizing;
    auto container = std::make_shared<platform::ui::View>(platform::ui::Screen::applicationFrame());
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto& web = webView();
    if (!web->delegate() && weak_from_this().lock()) web->setDelegate(selfAs<platform::ui::WebViewDelegate>());
    web->setFrame(container->bounds());
    container->addSubview(web);
    closeButton_ = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    closeButton_->setImage(ads::closeImage());
    closeButton_->setIdentifier("close ad browser");
    // Sits 32 points in from the right edge and 3 from the top, and stays there through resizes.
    closeButton_->setFrame(Rect(container->frame().width() - 32, 3, 32, 32));
    closeButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
    closeButton_->addTarget("dismiss", [weak] {
        if (auto self = weak.lock()) static_cast<BrezmontAdBrowserViewController*>(self.get())->dismiss();
    });
    container->addSubview(closeButton_);
    setView(container);
}

// The first load uses the address given at launch.
void BrezmontAdBrowserViewController::viewDidLoad() { loadURL(url_); }

void BrezmontAdBrowserViewController::loadURL(const std::optional<platform::Url>& address) {
    if (!url_) {
        // A browser made for data shows what it was given.
        url_ = address;
        return;
    }
    if (!address) return;
    if (!ads::mayLoadInAdView(*address)) {
        platform::debugLog("the ad browser loads web addresses only");
        return;
    }
    if (userAgent.empty()) {
        webView()->loadRequest(platform::ui::URLRequest::withUrl(*address));
        return;
    }
    // Fetched by the browser itself, so the ad's user agent goes with it.
    platform::HttpRequest request;
    request.url = address->absoluteString();
    request.header("User-Agent", userAgent);
    request.followRedirects = false;
    request.maxBodyBytes = kMaxPageBytes;
    // Only one fetch runs at a time, so `receivedData` holds the body of a single page.
    if (connection_) connection_->cancel();
    connection_ = platform::UrlConnection::start(std::move(request), selfAs<platform::UrlConnectionDelegate>());
    // The fetch starts outside the web view, so its start-of-load handling is triggered by hand.
    webViewDidStartLoad(*webView());
}

void BrezmontAdBrowserViewController::dismiss() {
    if (auto d = delegate.lock()) {
        d->BrezmontAdBrowserControllerDidDismiss(*this);
        return;
    }
    dismissViewController(false);
}

bool BrezmontAdBrowserViewController::shouldStartLoadWithRequest(platform::ui::WebView&,
                                                                 const platform::ui::URLRequest& request,
                                                                 platform::ui::NavigationType type) {
    if (!request.url) return false;
    // Only user link taps go to the system; other navigations to those addresses are judged like
    // any other address.
    if (type == platform::ui::NavigationType::LinkClicked && ads::isDeviceSupported(*request.url)) {
        // Handed to the system and not also tried in the page.
        ads::openInSystem(request.urlString);
        return false;
    }
    return ads::mayLoadInAdView(*request.url);
}

// ---- the browser's own fetch ----

std::optional<platform::HttpRequest> BrezmontAdBrowserViewController::willSendRequest(
    platform::UrlConnection&, const platform::HttpRequest& request, const platform::HttpResponse&) {
    auto next = platform::Url::parse(request.url);
    // A redirect to anything but a web address ends the fetch. An accepted one becomes `url_`, so
    // the base address follows it.
    if (!next || !ads::mayLoadInAdView(*next)) return std::nullopt;
    url_ = next;
    return request;
}

void BrezmontAdBrowserViewController::didReceiveResponse(platform::UrlConnection&,
                                                         const platform::HttpResponse& response) {
    mimeType = response.mimeType();
    textEncodingName = response.textEncodingName();
    // Each response starts the body afresh, so data from an earlier response is not kept.
    receivedData.clear();
}

void BrezmontAdBrowserViewController::didReceiveData(platform::UrlConnection&, const std::string& data) {
    receivedData += data;
}

void BrezmontAdBrowserViewController::didFinishLoading(platform::UrlConnection&) {
    connection_.reset();
    std::optional<platform::Url> base = url_ ? ads::baseAddressOf(*url_) : std::nullopt;
    webView()->loadData(receivedData, mimeType, textEncodingName, base);
}

void BrezmontAdBrowserViewController::didFailWithError(platform::UrlConnection&, const platform::UrlError& error) {
    connection_.reset();
    platform::debugLog("the ad browser could not load its page: %d", error.code);
    // The web view is left as it was; only the partial body is discarded.
    receivedData.clear();
}

}  // namespace tovimar
