#pragma once
// The client of the builder's own ad network: a view that a host screen places
// where an ad should appear. As soon as the host becomes its delegate it asks
// the ad server for an ad, with a query that describes the app, the device,
// the user's rough location and the kind of ad wanted; it shows the ad the
// reply describes (an HTML banner or text ad, a full-screen HTML interstitial,
// or a full-screen video with a transparent tap area), tells its host how the
// request went, swaps later ads in with a transition and asks for the next ad
// every 10 seconds while a banner is shown. A tap on an HTML ad leads out of
// the app or into the ad browser (BrezmontBannerViewClick.cpp).
//
// The request's values are copied on the main thread; the public-address page
// and the ad server are asked in the background, and the reply is applied to
// the views on the main thread. Nothing waits for the network on the main
// thread. A request whose view has gone is dropped.

#include <memory>
#include <optional>
#include <string>

#include "ads/AdReply.h"
#include "ads/BrezmontAdBrowserViewController.h"
#include "ads/RedirectChecker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MoviePlayer.h"
#include "platform/net/Http.h"
#include "platform/services/Geocoder.h"
#include "platform/services/Location.h"
#include "platform/text/XmlDocument.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Error.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class BrezmontBannerView;

// The host of a banner view. Every method has an answer here: a delegate that
// gives no publisher id "does not implement" that question, and the optional
// reports do nothing unless a host answers them.
class BrezmontBannerViewDelegate {
public:
    virtual ~BrezmontBannerViewDelegate() = default;
    // Asked at each request start; none: the delegate does not answer it.
    virtual std::optional<std::string> publisherIdForBrezmontBannerView(BrezmontBannerView& view) {
        return std::nullopt;
    }
    // The app id sent as `pub_id`; none is sent as the missing-value text.
    virtual std::optional<std::string> appIDForBrezmontBannerView(BrezmontBannerView& view) { return std::nullopt; }
    // "banner", "interstitial" or "vast"; asked once.
    virtual std::string adTypeRequestForBrezmontBannerView(BrezmontBannerView& view) { return "banner"; }
    // The first ad of the view is on show (`view` is never none here; the hosts
    // also run their layout with none).
    virtual void BrezmontBannerViewDidLoadMadServeAd(BrezmontBannerView* view, const std::string& orientation) {}
    virtual void didFailToReceiveAdWithError(BrezmontBannerView& view, const platform::ui::Error& error) {}
    // An ad is tapped: false forbids the click-through; none: the host does not answer.
    virtual std::optional<bool> BrezmontBannerViewActionShouldBegin(BrezmontBannerView& view,
                                                                    bool willLeaveApplication) {
        return std::nullopt;
    }
    // The ad browser of a click-through was closed.
    virtual void BrezmontBannerViewActionDidFinish(BrezmontBannerView& view) {}
};

class BrezmontBannerView : public platform::ui::View,
                           public platform::LocationManagerDelegate,
                           public platform::ui::WebViewDelegate,
                           public RedirectCheckerDelegate,
                           public BrezmontAdBrowserViewControllerDelegate {
    struct Passkey {};

public:
    // `initWithFrame:`: a new view, set up (observers, transition).
    static std::shared_ptr<BrezmontBannerView> initWithFrame(const platform::ui::Rect& frame);
    BrezmontBannerView(Passkey, const platform::ui::Rect& frame) : View(frame) {}
    ~BrezmontBannerView() override;
    std::string kind() const override { return "BrezmontBannerView"; }
    std::string describe() const override;

    // ---- set-up and request (the request) ----
    // Setting a delegate other than the current one stores it and, when it is
    // not none, starts a request at once.
    void setDelegate(std::weak_ptr<BrezmontBannerViewDelegate> delegate);
    std::shared_ptr<BrezmontBannerViewDelegate> delegate() const { return delegate_.lock(); }
    // Checks the delegate (three error labels) and starts a request.
    void requestAd();
    // The request's address base: the ad server and the request path.
    std::string serverURL();
    // The ad type, asked of the delegate the first time it is needed.
    const std::string& adtypeRequest();
    // The web user agent the main screen captured at start.
    std::string userAgent();
    // "landscape" (landscape-right) and "portrait" (portrait), both noted in
    // `orientationType`; "UIDeviceOrientationUnknown" for every other orientation.
    std::string stringFromDeviceOrientation(platform::Orientation orientation);

    // Transition code of a later ad replacing the shown one: 1 flip from the
    // left, 4 curl down.
    int refreshAnimation = 1;
    std::optional<std::string> typeofRequest;
    std::string orientationType;
    std::string advertisingSection;
    bool isBannerLoaded() const { return bannerLoaded_; }
    bool isBannerViewActionInProgress() const { return bannerViewActionInProgress_; }

    // Location: the coordinates sent with the next request and the last address.
    const std::string& latitude() const { return Lattitude_; }
    const std::string& longitude() const { return Logitude_; }
    const std::string& location() const { return Location_; }
    // The one location manager of this view (made by its first request).
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return locationManager_; }
    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) override;

    // ---- reply and display ----
    // Builds and shows the ad of a reply (none: no document could be read).
    void setupAdFromXml(const platform::XmlElement* root);
    void reportSuccess();
    void reportError(const platform::ui::Error& error);
    void setRefreshTimerActive(bool active);
    // The application's activity switches the refresh timer on and off.
    void appDidBecomeActive();
    void appWillResignActive();
    int refreshInterval() const { return refreshInterval_; }
    bool refreshTimerActive() const { return refreshTimer_.active(); }
    // After the platform's own handling, every subview is centred in the view again.
    void setBounds(const platform::ui::Rect& bounds) override;
    void setTransform(const platform::ui::AffineTransform& transform) override;
    // Video ad. Its movie plays only while the view is in the window: a screen
    // that comes over the ad's screen takes the view out of it, and the movie
    // pauses (or waits to start) until the view is back, so no ad plays, with
    // its sound, where the user cannot see it.
    void didMoveToWindow() override;
    void moviePlayBackDidFinish(const platform::Notification& notification);
    void openLinkClicked();
    void receiveCloseVideoAd();
    void checkRotation();
    const std::shared_ptr<platform::media::MoviePlayerController>& moviePlayController() const {
        return moviePlayController_;
    }
    const std::shared_ptr<platform::ui::Button>& ClickThroughButton() const { return ClickThroughButton_; }
    const std::string& videoUrlString() const { return videoUrlString_; }
    // The image a reply named, downloaded and kept (not drawn).
    const std::optional<platform::ui::Image>& bannerImage() const { return bannerImage_; }
    // An ad web view reports here: a followed link starts a click-through; web
    // pages and the blank page load, nothing else.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;

    // ---- click-through (BrezmontBannerViewClick.cpp) ----
    // The ad's cover button: asks the host, then opens the click address in the
    // system or in the ad browser (after the redirect check).
    void tapThrough(platform::ui::View* sender);
    void hideStatusBar();
    void showStatusBarIfNecessary();
    const std::optional<std::string>& tapThroughURL() const { return tapThroughURL_; }
    bool tapThroughLeavesApp() const { return tapThroughLeavesApp_; }
    bool shouldScaleWebView() const { return shouldScaleWebView_; }
    bool shouldSkipLinkPreflight() const { return shouldSkipLinkPreflight_; }
    void detectedRedirectionTo(RedirectChecker& checker, const std::string& url) override;
    void didFinishWithData(RedirectChecker& checker, const std::string& data) override;
    void didFailWithError(RedirectChecker& checker, const platform::ui::Error& error) override;
    // The browser was closed: the flag goes, the status bar and the refresh
    // timer come back, and the host hears that the action finished.
    void BrezmontAdBrowserControllerDidDismiss(BrezmontAdBrowserViewController& browser) override;

private:
    void setup();
    // This view as one of the delegates it is (expires with it).
    template <class Delegate>
    std::weak_ptr<Delegate> selfAs() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }
    std::shared_ptr<BrezmontBannerView> self() {
        return std::static_pointer_cast<BrezmontBannerView>(shared_from_this());
    }
    void showErrorLabel(const std::string& text);
    void asyncRequestAdWithPublisherId(const std::string& publisherId);
    void startLocationUpdates();
    // The reply of the ad server: its document, then (for HTML kinds) the
    // image it names, then the display.
    void handleReply(const std::string& body);
    void recentreSubviews();
    void placeHtmlAd(const ads::ReplyChoice& choice);
    void playVideoAd();
    void clickThrough(const std::string& address);
    void openBrowser(std::optional<platform::Url> url, const std::string* data, const std::string& mimeType,
                     const std::string& textEncodingName);

    std::weak_ptr<BrezmontBannerViewDelegate> delegate_;
    bool bannerLoaded_ = false;
    bool bannerViewActionInProgress_ = false;
    std::optional<std::string> app_ID_;
    std::string Lattitude_;
    std::string Logitude_;
    std::string Location_;
    std::shared_ptr<platform::LocationManager> locationManager_;
    std::shared_ptr<platform::Geocoder> geocoder_;
    bool locationAlertShown_ = false;
    int refreshInterval_ = 0;
    platform::ScopedTimer refreshTimer_;
    std::optional<std::string> tapThroughURL_;
    bool tapThroughLeavesApp_ = false;
    bool shouldScaleWebView_ = false;
    bool shouldSkipLinkPreflight_ = false;
    bool statusBarWasVisible_ = false;
    std::optional<platform::ui::Image> bannerImage_;
    std::string ClickThrough_;
    std::string videoUrlString_;
    std::shared_ptr<platform::media::MoviePlayerController> moviePlayController_;
    std::shared_ptr<platform::ui::Button> ClickThroughButton_;
    platform::ObserverToken activeObserver_, resignObserver_, closeVideoObserver_, rotationObserver_, movieObserver_;
};

}  // namespace tovimar
