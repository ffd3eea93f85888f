// The click-through of a tapped HTML ad: the host may forbid it; addresses of
// an ad that leaves the app, and addresses the system handles better, go to the
// system; anything else opens in the ad browser, presented by the screen that
// owns the banner, after the redirect check unless the reply skips it.

#include "ads/AdClick.h"
#include "ads/BrezmontBannerView.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"

namespace tovimar {

void BrezmontBannerView::tapThrough(platform::ui::View*) {
    auto keep = self();
    if (auto d = delegate_.lock()) {
        auto answer = d->BrezmontBannerViewActionShouldBegin(*this, tapThroughLeavesApp_);
        if (answer && !*answer) return;
    }
    if (!tapThroughURL_) return;
    auto url = platform::Url::parse(*tapThroughURL_);
    if (!url) {
        platform::debugLog("the ad's click address is not a URL");
        return;
    }
    if (tapThroughLeavesApp_ || ads::isDeviceSupported(*url)) {
        ads::openInSystem(*tapThroughURL_);
        return;
    }
    // In the app only web pages are shown.
    if (!ads::mayLoadInAdView(*url) || platform::asciiLower(url->scheme()) == "about") {
        platform::debugLog("an ad's click address that is not a web address is not opened");
        return;
    }
    if (!ads::firstAvailableUIViewController(*this)) {
        platform::debugLog("Unable to find view controller for presenting modal ad browser");
        return;
    }
    setRefreshTimerActive(false);
    if (!shouldSkipLinkPreflight_) {
        RedirectChecker::initWithURL(*url, userAgent(), selfAs<RedirectCheckerDelegate>());
        return;
    }
    openBrowser(url, nullptr, "", "");
}

void BrezmontBannerView::openBrowser(std::optional<platform::Url> url, const std::string* data,
                                     const std::string& mimeType, const std::string& textEncodingName) {
    platform::ui::ViewController* presenter = ads::firstAvailableUIViewController(*this);
    if (!presenter) {
        platform::debugLog("Unable to find view controller for presenting modal ad browser");
        return;
    }
    BrezmontAdBrowserViewController::Launch launch;
    if (!data) launch.url = std::move(url);
    launch.delegate = selfAs<BrezmontAdBrowserViewControllerDelegate>();
    launch.userAgent = userAgent();
    launch.scalesPageToFit = shouldScaleWebView_;
    auto browser = std::make_shared<BrezmontAdBrowserViewController>(std::move(launch));
    if (data) {
        std::optional<platform::Url> base;
        if (auto clicked = platform::Url::parse(tapThroughURL_.value_or(""))) base = ads::baseAddressOf(*clicked);
        browser->webView()->loadData(*data, mimeType, textEncodingName, base);
    }
    hideStatusBar();
    // The click's address is checked first: a screen may have come over the
    // banner's screen meanwhile, and the browser comes once it has gone.
    presenter->presentWhenInFront(browser, true);
    bannerViewActionInProgress_ = true;
}

void BrezmontBannerView::hideStatusBar() {
    auto& app = platform::ui::Application::shared();
    if (app.isStatusBarHidden()) return;
    app.setStatusBarHidden(true, true);
    statusBarWasVisible_ = true;
}

void BrezmontBannerView::showStatusBarIfNecessary() {
    if (!statusBarWasVisible_) return;
    statusBarWasVisible_ = false;
    platform::ui::Application::shared().setStatusBarHidden(false, true);
}

// ---- the redirect check's report ----

void BrezmontBannerView::detectedRedirectionTo(RedirectChecker&, const std::string& address) {
    auto keep = self();
    auto url = platform::Url::parse(address);
    if (url && ads::isDeviceSupported(*url)) {
        // The refresh timer stays off until the app becomes active again.
        ads::openInSystem(address);
        return;
    }
    if (!url || !ads::mayLoadInAdView(*url) || platform::asciiLower(url->scheme()) == "about") {
        platform::debugLog("an ad redirect that is not a web address is not opened");
        return;
    }
    openBrowser(url, nullptr, "", "");
}

void BrezmontBannerView::didFinishWithData(RedirectChecker& checker, const std::string& data) {
    auto keep = self();
    openBrowser(std::nullopt, &data, checker.mimeType(), checker.textEncodingName());
}

void BrezmontBannerView::didFailWithError(RedirectChecker&, const platform::ui::Error& error) {
    platform::debugLog("the ad's click address could not be checked: %s", error.description.c_str());
    bannerViewActionInProgress_ = false;
}

void BrezmontBannerView::BrezmontAdBrowserControllerDidDismiss(BrezmontAdBrowserViewController& browser) {
    auto keep = self();
    browser.dismissViewController(false);
    bannerViewActionInProgress_ = false;
    showStatusBarIfNecessary();
    setRefreshTimerActive(true);
    if (auto d = delegate_.lock()) d->BrezmontBannerViewActionDidFinish(*this);
}

}  // namespace tovimar
