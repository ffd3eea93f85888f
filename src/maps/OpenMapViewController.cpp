/*
 * Shows one place on the web maps page inside a web view under a title bar made by the shared map
 * parts. viewDidLoad builds every view, makes the screen the web view's delegate and starts the
 * single page load; the delegate callbacks then show and take away the loading box.
 * backButtonClicked dismisses the screen, detaches the delegate and drops the web view and the
 * box, so later callbacks find no box and return early.
 */
#include "maps/OpenMapViewController.h"

#include "common/MapHosts.h"
#include "common/ArabicFrame.h"
#include "maps/MapScreenParts.h"
#include "platform/text/TextPieces.h"
#include "platform/net/Url.h"
#include "platform/net/UrlCache.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

// Only the two coordinate texts are escaped; the comma between them and the rest of the address
// are used as they stand.
std::string OpenMapViewController::mapPageAddress(const std::string& lat, const std::string& lon) {
    return "http://" + settings::mapsWebHost() + "/maps?q=" + platform::percentEscapeComponent(lat) + "," +
           platform::percentEscapeComponent(lon);
}

OpenMapViewController::OpenMapViewController(Launch launch)
    : dirLat(std::move(launch.dirLat)),
      dirLong(std::move(launch.dirLong)),
      dirAdd(std::move(launch.dirAdd)),
      appName(std::move(launch.appName)) {}

unsigned OpenMapViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void OpenMapViewController::viewDidLoad() {
    const auto& device = platform::Device::current();
    Rect screen = Screen::mainBounds();
    double W = screen.width(), H = screen.height();
    // In landscape on system 8 or later the width and height are swapped, so W and H are laid out
    // as for portrait, the only orientation the screen allows.
    if (platform::isLandscape(Application::shared().statusBarOrientation()) && device.systemVersionNumber() >= 8.0)
        std::swap(W, H);

    loadingView = std::make_shared<View>(Rect(75, 155, 170, 170));
    loadingView->setBackgroundColor(Color::white(0.0, 0.5));
    loadingView->setClipsToBounds(true);
    loadingView->layer().cornerRadius = 10;
    activityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    activityView->setFrame(Rect(65, 40, activityView->frame().width(), activityView->frame().height()));
    loadingView->addSubview(activityView);
    loadingLabel = std::make_shared<Label>(Rect(20, 115, 130, 22));
    loadingLabel->setBackgroundColor(Color::clear());
    loadingLabel->textColor = Color::white();
    loadingLabel->adjustsFontSizeToFitWidth = true;
    loadingLabel->textAlignment = TextAlignment::Center;
    loadingLabel->text = platform::localized("Loading Map");
    loadingView->addSubview(loadingLabel);
    // Stays hidden until webViewDidStartLoad shows it.
    loadingView->setHidden(true);

    appName = platform::replaceAll(appName, "%20", " ");
    const bool tablet = maps::tabletLayout();
    // The back action holds the screen weakly, so the bar's button does not keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const maps::MapTitleBar bar = maps::makeMapTitleBar(tablet, W, appName, [weak] {
        if (auto s = weak.lock()) static_cast<OpenMapViewController&>(*s).backButtonClicked();
    });
    titlebar = bar.titlebar;
    pbackButton = bar.pbackButton;
    titleLabel = bar.titleLabel;
    webView = std::make_shared<WebView>(tablet ? Rect(0, 52, W, H) : Rect(0, 45, W, H));

    // The aliasing constructor gives a pointer to the delegate base that shares ownership with the
    // screen's own shared_ptr, so holding the delegate holds the whole screen.
    webView->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), static_cast<WebViewDelegate*>(this)));
    view()->addSubview(webView);
    webView->addSubview(loadingView);

    bar.addGradient();
    view()->addSubview(titlebar);
    view()->addSubview(titleLabel);
    view()->addSubview(pbackButton);

    // Emptied before the request so the map page is fetched again rather than served from an
    // earlier visit.
    platform::URLCache::sharedURLCache().removeAllCachedResponses();
    // The recording web engine keeps no cookies, so the request sends none.
    URLRequest request = URLRequest::withString(mapPageAddress(dirLat, dirLong));
    webView->loadRequest(request);
    // Runs after the button is in the view tree, since the new frame is worked out from its
    // superview's frame.
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), pbackButton->superview()->frame()));
}

void OpenMapViewController::webViewDidStartLoad(WebView&) {
    if (!loadingView) return;
    loadingView->setHidden(false);
    activityView->startAnimating();
}

void OpenMapViewController::removeLoadingBox() {
    if (!loadingView) return;
    loadingView->removeFromSuperview();
    activityView->stopAnimating();
}

void OpenMapViewController::webViewDidFinishLoad(WebView&) { removeLoadingBox(); }

// A failed load takes the box away too: a spinner that never stops would
// hide that nothing is coming. A load cut short by a newer one leaves it to
// the newer load.
void OpenMapViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    if (error.code != platform::ui::url_error::Cancelled) removeLoadingBox();
}

void OpenMapViewController::backButtonClicked() {
    dismissViewController(true);
    // The delegate is cleared before the web view is released, so no load callback reaches the
    // screen once it has left.
    if (webView) webView->clearDelegate();
    webView.reset();
    loadingView.reset();
    platform::URLCache::sharedURLCache().removeAllCachedResponses();
}

}  // namespace tovimar
