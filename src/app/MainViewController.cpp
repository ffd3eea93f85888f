/*
 * Runs the main screen. The constructor builds the screen's roles, and load lays out the splash
 * image, the branding and the spinner. It also schedules the delayed token and analytics steps,
 * then forwards web-view, login, rotation, push and website calls to the roles that own them. The
 * router reaches the screen only through the commands object, which gets a reference to the
 * screen. viewDidLoad fixes an order: ad and website flags and the token timer come before the
 * container loads the start page, and shared state, views and splash come after. Delayed steps are
 * added to timers_, and their lambdas capture the screen by pointer.
 */
#include "app/MainViewController.h"

#include "ads/MainScreenAds.h"
#include "app/GeofenceRegions.h"
#include "app/MainScreenCommands.h"
#include "app/RotationLayout.h"
#include "app/WebsiteLogin.h"
#include "app/WebsiteViews.h"
#include "common/AppSettings.h"
#include "common/DeviceIdentifier.h"
#include "common/PageCall.h"
#include "common/SingletonClass.h"
#include "notifications/BeaconRanging.h"
#include "notifications/MainScreenPush.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrossAppIdentifier.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "router/MainScreenRouter.h"

namespace tovimar {

namespace {

using platform::ui::ActivityIndicatorStyle;
using platform::ui::ActivityIndicatorView;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Color;
using platform::ui::Image;
using platform::ui::ImageView;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::WebView;

// Notification types asked for at load: badge, sound and alert.
constexpr unsigned kBadgeSoundAlert = 7;

}  // namespace

// The router takes a reference to commands_ and website_ takes one to login_, so those must
// already exist when these are built; members initialise in their declaration order, not in the
// order written here.
MainViewController::MainViewController()
    : commands_(std::make_unique<MainScreenCommands>(*this)),
      router_(std::make_unique<router::MainScreenRouter>(*commands_)),
      login_(std::make_unique<WebsiteLogin>(*this)),
      website_(std::make_unique<WebsiteViews>(*this, *login_)),
      rotation_(std::make_unique<RotationLayout>(*this)),
      push_(std::make_unique<MainScreenPush>([this](const platform::MarkedText& script) { evaluatePageCall(script); },
                                             [this] { return commands_->tokenStore(); })) {
    // A failure to set the playback category is only logged, and construction goes on.
    std::string error;
    if (!platform::AudioSession::sharedInstance().setCategory(platform::AudioCategory::Playback, &error))
        platform::debugLog("%s setCategoryError=%s", "MainViewController::MainViewController", error.c_str());
}

MainViewController::~MainViewController() = default;

std::string MainViewController::platform() const { return platform::Device::current().machine(); }

// ---- view load: the build steps in order ----

void MainViewController::viewDidLoad() {
    // Runs before the container's own load, so the ad close button, the website flags and the
    // six-second token timer are in place before the start page begins loading.
    resetFlagsBeforeLoad();
    ads().buildSlotCloseButton();
    registerUserNotificationTypes();
    // The container makes the page web view and starts loading the start page.
    WebContainerViewController::viewDidLoad();
    resetSharedState();
    buildLayoutViews();
    buildBranding();
    buildSplashSpinner();
    website_->buildTitleBar();
    showSplash();
    captureUserAgent();
}

void MainViewController::resetFlagsBeforeLoad() {
    ads().resetBeforeLoad();
    // The token call fires 6 s later on the main run loop; if there is no web view by then,
    // evaluatePageCall drops it.
    timers_.add(platform::RunLoop::main().after(6.0, [this] { getToken(); }));
    website_->resetBeforeLoad();
}

void MainViewController::registerUserNotificationTypes() {
    // The badge, sound and alert registration is made only on system 8.0 or later.
    if (platform::Device::current().systemVersionNumber() >= 8.0)
        platform::ui::Application::shared().registerUserNotificationSettings(kBadgeSoundAlert);
}

// Runs after the container's load and clears the audio flags, beacon ranging, reseller prefix,
// bottom ad size and website and login counters, so each load starts from the same state.
void MainViewController::resetSharedState() {
    audio_.checkvalue = false;
    beaconRanging().reset();
    configuration_.resellerInitial = "";
    ads().setBottomSize(0);
    website_->resetAfterLoad();
    login_->resetVisits();
    audio_.checkFristTimeClick = false;
}

void MainViewController::buildLayoutViews() {
    // The views the screen's layout supplies: the splash image view, the splash
    // animation (not on screen by itself), and the website and web-map views.
    splash_ = std::make_shared<ImageView>();
    splash_->setIdentifier("splash");
    animatedImageView_ = std::make_shared<ImageView>();
    animatedImageView_->setIdentifier("animatedImageView");
    website_->buildViews();
}

void MainViewController::buildBranding() {
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();
    // Branding, at each image's natural size. The test is on the height alone:
    // the phones 667 and 736 points high take the tablet's centre too.
    addBrandingImage_ = std::make_shared<ImageView>(Image::named("tovimarbranding.png"));
    addBrandingImage_->setIdentifier("addBrandingImage");
    addsecondBrandingImage_ = std::make_shared<ImageView>(Image::named("loader-new.png"));
    addsecondBrandingImage_->setIdentifier("addsecondBrandingImage");
    // A height above 568 picks the fixed centre (384, 512); for example, a 320×568 screen centres
    // at (160, 284), while a 375×667 screen uses (384, 512).
    Point brandingCentre = H > 568 ? Point{384, 512} : Point{W / 2, H / 2};
    addBrandingImage_->setCenter(brandingCentre);
    addsecondBrandingImage_->setCenter(brandingCentre);

    auto& defaults = platform::UserDefaults::standard();
    auto planType = defaults.stringForKey("planType");
    std::string reseller = defaults.stringForKey("reseller").value_or("");
    // Branding is shown only when a planType is stored. Any plan but Platinum with the builder
    // domain as reseller gives the first image, and plan Free with the partner domain gives the
    // second. With no planType, neither image is added.
    if (planType && *planType != "Platinum" && reseller == settings::builderDomain())
        splash_->addSubview(addBrandingImage_);
    else if (planType && *planType == "Free" && reseller == settings::partnerResellerDomain())
        splash_->addSubview(addsecondBrandingImage_);
}

void MainViewController::buildSplashSpinner() {
    const Rect screen = platform::ui::Screen::mainBounds();
    // A spinner left from an earlier load is taken off its superview first, so only one spinner
    // sits on the splash.
    if (spinner_) {
        spinner_->removeFromSuperview();
        spinner_.reset();
    }
    // Centred in the view, which is where tablets want it too.
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner_->setIdentifier("m_pSpinner");
    spinner_->color = Color::white();
    spinner_->setCenter({screen.width() / 2, screen.height() / 2});
    splash_->addSubview(spinner_);
    spinner_->startAnimating();
}

void MainViewController::showSplash() {
    const Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();
    // The splash image for the idiom and the status bar's orientation.
    bool statusLandscape = platform::isLandscape(platform::ui::Application::shared().statusBarOrientation());
    std::string splashName;
    if (platform::Device::current().isPad()) {
        splashName = statusLandscape ? "Default-Landscape~ipad.png" : "Default-Portrait~ipad.png";
    } else if (statusLandscape) {
        splashName = W == 480   ? "Default-Landscape.png"
                     : W == 568 ? "Default-568h-Landscape@2x.png"
                     : W == 667 ? "Default-667h-Landscape@2x.png"
                                : "Default-736h-Landscape@3x.png";
    } else {
        splashName = H == 480   ? "Default.png"
                     : H == 568 ? "Default-568h@2x.png"
                     : H == 667 ? "Default-667h@2x.png"
                                : "Default-736h@3x.png";
    }
    splash_->setImage(Image::named(splashName));
    // The splash covers the whole screen and is added on top of the container's views.
    splash_->setFrame(Rect(0, 0, W, H));
    view()->addSubview(splash_);
}

void MainViewController::captureUserAgent() {
    // The web user agent, for the in-house ads: asked of a throw-away web view.
    auto probe = std::make_shared<WebView>(Rect(0, 0, 0, 0));
    // The probe web view is never added to a view; it exists only to answer navigator.userAgent.
    std::string userAgent = probe->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    SingletonClass::singleton().setUserAgent(userAgent);
    // Asked again at every load: written at the end of the turn, without waiting for the disk.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(userAgent, "useragent");
}

void MainViewController::viewDidAppear(bool animated) {
    WebContainerViewController::viewDidAppear(animated);
    // Each appearance schedules its own analytics step 20 s later, so repeated appearances run it
    // again each time.
    timers_.add(platform::RunLoop::main().after(20.0, [this] { PerformGoogleAnalytics(); }));
    geofenceRegions().clearFences();
    evaluatePageCall("callOnOrientation()");
}

void MainViewController::evaluatePageCall(const platform::MarkedText& script) {
    // While the container has no web view, the script is dropped without effect.
    if (auto& web = webView()) web->stringByEvaluatingJavaScriptFromString(script);
}

void MainViewController::getToken() {
    // pageCall fills the %@ slot of the uniqueToken call with the shared cross-app identifier.
    evaluatePageCall(pageCall("uniqueToken(\"%@\");", platform::CrossAppIdentifier::shared().value()));
}

void MainViewController::PerformGoogleAnalytics() {
    // Any exception from the parse or the analytics calls is logged and swallowed, so none leaves
    // the timer callback.
    try {
        loadDataFromXML();
        // An empty tracking id after the parse skips analytics entirely.
        if (configuration_.trakingid.empty()) return;
        performAnalyticsWithTrackingId();
        if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
            tracker->send(platform::screenViewHit("HomeScreen"));
    } catch (const std::exception& e) {
        platform::debugLog("analytics step failed: %s", e.what());
    } catch (...) {
        platform::debugLog("analytics step failed");
    }
}

void MainViewController::performAnalyticsWithTrackingId() {
    auto& analytics = platform::Analytics::sharedInstance();
    analytics.logLevel = platform::AnalyticsLogLevel::Verbose;
    analytics.trackUncaughtExceptions = true;
    analytics.dispatchInterval = 10;
    auto tracker = analytics.trackerWithTrackingId(configuration_.trakingid);
    tracker->set(platform::analytics_field::AppVersion,
                 platform::Bundle::main().infoString("CFBundleVersion").value_or(""));
    tracker->set(platform::analytics_field::SampleRate, "50.0");
    analytics.optOut = false;
}

bool MainViewController::canPerformAction(const std::string& action) const {
    // Copy, cut and paste follow copyCutAndPasteEnabled; every other action is left to the
    // container.
    if (action == "copy:" || action == "cut:" || action == "paste:") return copyCutAndPasteEnabled();
    return WebContainerViewController::canPerformAction(action);
}

void MainViewController::removeSplashScreen() {
    auto root = view();
    // The ad banner, when there is one, joins the root view. The close button is then raised in
    // both the key window and the root view so it sits above the page.
    if (ads()._adBannerView()) root->addSubview(ads()._adBannerView());
    if (auto* window = platform::ui::Application::shared().keyWindow())
        window->bringSubviewToFront(ads().button11().get());
    root->bringSubviewToFront(ads().button11().get());
    if (spinner_) {
        spinner_->removeFromSuperview();
        spinner_.reset();
    }
    // The splash is only detached: splash_ still holds it.
    if (splash_) splash_->removeFromSuperview();
}

void MainViewController::torchtest() { evaluatePageCall("TorchONOFF()"); }

std::string MainViewController::getUniqueDeviceIdentifierAsString() { return keychainDeviceIdentifier(); }

// Unlike buildSplashSpinner, the new spinner is neither added to a view nor started; the caller
// places it. The returned reference is to the member, so it follows later replacements.
const std::shared_ptr<ActivityIndicatorView>& MainViewController::replaceSpinner(ActivityIndicatorStyle style) {
    if (spinner_) spinner_->removeFromSuperview();
    spinner_ = std::make_shared<ActivityIndicatorView>(style);
    return spinner_;
}

// ---- the audio player handed back ----

void MainViewController::handBackAudioPlayer(std::shared_ptr<platform::AudioPlayer> player) {
    // Marks the audio as handed back by setting checkvalue and clearing checkFristTimeClick; the
    // screen then holds the player.
    audio_.checkvalue = true;
    audio_.checkFristTimeClick = false;
    audio_.avplayer = std::move(player);
}

// ---- push token and badge ----

void MainViewController::getSavedDeviceToken() { push_->getSavedDeviceToken(); }

void MainViewController::setnotificationbadgemain() { push_->setnotificationbadgemain(); }

// ---- website views ----

const std::shared_ptr<WebView>& MainViewController::aWebView() const { return website_->aWebView(); }

const std::shared_ptr<WebView>& MainViewController::websiteMapView() const { return website_->websiteMapView(); }

const std::shared_ptr<platform::ui::View>& MainViewController::titlebar() const { return website_->titlebar(); }

void MainViewController::setWebURL(const std::string& address) { website_->setWebURL(address); }

void MainViewController::removeWebView() { website_->removeWebView(); }

void MainViewController::removeWebViewFromWebsite() { website_->removeWebViewFromWebsite(); }

void MainViewController::setBrowserButtonsStatus() { website_->setBrowserButtonsStatus(); }

void MainViewController::goBackButtonClicked() { website_->goBackButtonClicked(); }

void MainViewController::goRealoadButtonClicked() { website_->goRealoadButtonClicked(); }

void MainViewController::goForwardButtonClicked() { website_->goForwardButtonClicked(); }

void MainViewController::webViewDidStartLoad(WebView& webView) {
    // The website role hears of each load event before the container does.
    website_->webViewDidStartLoad(webView);
    WebContainerViewController::webViewDidStartLoad(webView);
}

void MainViewController::webViewDidFinishLoad(WebView& webView) {
    website_->webViewDidFinishLoad(webView);
    WebContainerViewController::webViewDidFinishLoad(webView);
}

void MainViewController::webViewDidFailLoadWithError(WebView& webView, const platform::ui::Error& error) {
    website_->webViewDidFailLoadWithError(webView, error);
    WebContainerViewController::webViewDidFailLoadWithError(webView, error);
}

bool MainViewController::defaultNavigationPath(WebView& webView, const platform::ui::URLRequest& request,
                                               platform::ui::NavigationType type) {
    // The website role sees the real navigation type, but the answer comes only from the
    // container, asked as though a link were clicked.
    website_->followNavigation(request, type);
    // The container always hears of a clicked link, whatever the web view reported.
    return WebContainerViewController::shouldStartLoadWithRequest(webView, request,
                                                                  platform::ui::NavigationType::LinkClicked);
}

// ---- HTTP login ----

void MainViewController::handleChallenge(const platform::AuthChallenge& challenge, const std::string& user,
                                         const std::string& password) {
    login_->handleChallenge(challenge, user, password);
}

void MainViewController::startLoginConnection(const std::string& url) { login_->startLoginConnection(url); }

std::shared_ptr<platform::ui::AlertView> MainViewController::showLoginAlert(const std::string& title,
                                                                            const std::string& message,
                                                                            const std::string& cancelButton,
                                                                            const std::string& otherButton) {
    return login_->showLoginAlert(title, message, cancelButton, otherButton);
}

std::weak_ptr<platform::ui::AlertViewDelegate> MainViewController::alertDelegate() {
    // Shares the screen's lifetime: the login role lives as long as the screen.
    return std::shared_ptr<platform::ui::AlertViewDelegate>(shared_from_this(), login_.get());
}

// ---- rotation ----

bool MainViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation o) const {
    return rotation_->shouldAutorotateToInterfaceOrientation(o);
}

void MainViewController::willRotateToInterfaceOrientation(platform::Orientation to, double duration) {
    rotation_->willRotateToInterfaceOrientation(to, duration);
}

// The end of a rotation goes to fixupAdView with the old orientation, not to the rotation role.
void MainViewController::didRotateFromInterfaceOrientation(platform::Orientation from) { fixupAdView(from); }

}  // namespace tovimar
