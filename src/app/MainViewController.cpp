#include "app/MainViewController.h"

#include "app/AppDelegate.h"
#include "common/AppSettings.h"
#include "common/ArabicFrame.h"
#include "common/PageCall.h"
#include "common/SingletonClass.h"
#include "platform/services/Analytics.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrossAppIdentifier.h"
#include "platform/services/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"

namespace tovimar {

namespace {

using platform::ui::ActivityIndicatorStyle;
using platform::ui::ActivityIndicatorView;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Color;
using platform::ui::Image;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;
using platform::ui::WebView;

// Notification types asked for at load: badge, sound and alert.
constexpr unsigned kBadgeSoundAlert = 7;

bool isPadModel(const std::string& model) { return model == "iPad" || model == "iPad Simulator"; }

std::shared_ptr<Button> imageButton(const std::string& imageName, const std::string& identifier) {
    auto button = Button::withType(ButtonType::Custom);
    button->setImage(Image::named(imageName));
    button->setIdentifier(identifier);
    return button;
}

}  // namespace

MainViewController::MainViewController() {
    std::string error;
    if (!platform::AudioSession::sharedInstance().setCategory(platform::AudioCategory::Playback, &error))
        platform::debugLog("%s setCategoryError=%s", "MainViewController::MainViewController", error.c_str());
}

MainViewController::~MainViewController() = default;

std::string MainViewController::platform() const { return platform::Device::current().machine(); }

void MainViewController::viewDidLoad() {
    auto& device = platform::Device::current();
    auto weak = std::weak_ptr<MainViewController>(std::static_pointer_cast<MainViewController>(shared_from_this()));
    auto action = [weak](void (MainViewController::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) ((*self).*fn)();
        };
    };

    brezmontflag = false;
    brezmontflagparsecheck = false;
    timers_.add(platform::RunLoop::main().after(6.0, [this] { getToken(); }));
    flagcalenderloginpage = false;
    titleFlag = true;
    bottomhide = false;

    auto root = view();
    button11 = imageButton("close_ad.png", "button11");
    button11->addTarget("aMethod", action(&MainViewController::aMethod));
    button11->setHidden(true);
    root->addSubview(button11);

    if (device.systemVersionNumber() >= 8.0)
        platform::ui::Application::shared().registerUserNotificationSettings(kBadgeSoundAlert);

    // The container makes the page web view and starts loading the start page.
    WebContainerViewController::viewDidLoad();

    checkvalue = "No";
    beaconUUID.clear();
    beaconarray.clear();
    resellerInitial = "";
    changeOrientation = false;
    bottomSize = 0;
    m_bCodePageEnable = false;
    websitePageClicked = false;
    isWebsitePageClicked = false;
    isNavigationNeeded = true;
    authVisitWebsite = 1;
    checkFristTimeClick = false;

    Rect screen = platform::ui::Screen::mainBounds();
    const double W = screen.width(), H = screen.height();
    const std::string model = device.model();
    const std::string machine = platform();
    const bool landscape = platform::isLandscape(device.orientation());

    // The views the screen's layout supplies: the splash image view, the splash
    // animation, the website view and the web-map header with its labels and
    // button. The website view and the map bands are not on screen until the
    // website commands place them.
    splash = std::make_shared<ImageView>();
    splash->setIdentifier("splash");
    animatedImageView = std::make_shared<ImageView>();
    animatedImageView->setIdentifier("animatedImageView");
    aWebView = std::make_shared<WebView>(screen);
    aWebView->setIdentifier("aWebView");
    mapHeaderView = std::make_shared<View>(Rect(0, 47, W, 50));
    mapHeaderView->setIdentifier("mapHeaderView");
    mapHeaderView->setBackgroundColor(Color::white());
    mapHeaderView->setHidden(true);
    mapFooterView = std::make_shared<View>(Rect(0, H - 60, W, 60));
    mapFooterView->setIdentifier("mapFooterView");
    mapFooterView->setBackgroundColor(Color::white());
    mapFooterView->setHidden(true);
    mapCurAddressLabel = std::make_shared<Label>(Rect(60, 0, 220, 50));
    mapCurAddressLabel->setIdentifier("mapCurAddressLabel");
    mapAddressLabel = std::make_shared<Label>(Rect(5, 5, 240, 50));
    mapAddressLabel->setIdentifier("mapAddressLabel");
    mapButton = Button::withType(ButtonType::Custom);
    mapButton->setIdentifier("mapButton");
    mapButton->setFrame(Rect(237, 10, 80, 50));
    mapHeaderView->addSubview(mapCurAddressLabel);
    mapHeaderView->addSubview(mapAddressLabel);
    mapHeaderView->addSubview(mapButton);
    root->addSubview(mapHeaderView);
    root->addSubview(mapFooterView);
    for (auto& label : {mapCurAddressLabel, mapAddressLabel})
        label->setFrame(ArabicFrame::setSupportArabic(label->frame(), mapHeaderView->frame()));

    // Branding, at each image's natural size. The test is on the height alone:
    // the phones 667 and 736 points high take the tablet's centre too.
    addBrandingImage = std::make_shared<ImageView>(Image::named("tovimarbranding.png"));
    addBrandingImage->setIdentifier("addBrandingImage");
    addsecondBrandingImage = std::make_shared<ImageView>(Image::named("loader-new.png"));
    addsecondBrandingImage->setIdentifier("addsecondBrandingImage");
    Point brandingCentre = H > 568 ? Point{384, 512} : Point{W / 2, H / 2};
    addBrandingImage->setCenter(brandingCentre);
    addsecondBrandingImage->setCenter(brandingCentre);

    auto& defaults = platform::UserDefaults::standard();
    auto planType = defaults.stringForKey("planType");
    std::string reseller = defaults.stringForKey("reseller").value_or("");
    if (planType && *planType != "Platinum" && reseller == settings::builderDomain())
        splash->addSubview(addBrandingImage);
    else if (planType && *planType == "Free" && reseller == settings::partnerResellerDomain())
        splash->addSubview(addsecondBrandingImage);

    Rect barFrame;
    if (isPadModel(model))
        barFrame = landscape ? Rect(0, 47, 1024, 40) : Rect(0, 47, 768, 40);
    else if (landscape)
        barFrame = H > 480 ? Rect(0, 47, 568, 40) : Rect(0, 47, 480, 40);
    else
        barFrame = Rect(0, 47, 320, 40);
    titlebar = std::make_shared<View>(barFrame);
    titlebar->setIdentifier("titlebar");
    titlebar->setBackgroundColor(Color::white());
    titlebar->setHidden(true);
    root->addSubview(titlebar);

    m_pGoReloadButton = imageButton("reload-icon.png", "m_pGoReloadButton");
    m_pGoReloadButton->setFrame(Rect(0, 47, 35, 30));
    m_pGoReloadButton->addTarget("goRealoadButtonClicked", action(&MainViewController::goRealoadButtonClicked));
    m_pGoReloadButton->setHidden(true);
    root->addSubview(m_pGoReloadButton);
    root->bringSubviewToFront(m_pGoReloadButton.get());

    m_pGoBackButton = imageButton("backwards.png", "m_pGoBackButton");
    m_pGoBackButton->addTarget("goBackButtonClicked", action(&MainViewController::goBackButtonClicked));
    m_pGoBackButton->setHidden(true);
    root->addSubview(m_pGoBackButton);
    root->bringSubviewToFront(m_pGoBackButton.get());

    m_pGoForwardButton = imageButton("forwards.png", "m_pGoForwardButton");

    websiteMapView = std::make_shared<WebView>();
    websiteMapView->setIdentifier("websiteMapView");

    if (m_pSpinner) {
        m_pSpinner->removeFromSuperview();
        m_pSpinner.reset();
    }
    m_pSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    m_pSpinner->setIdentifier("m_pSpinner");
    m_pSpinner->color = Color::white();
    m_pSpinner->setCenter({W / 2, H / 2});
    splash->addSubview(m_pSpinner);
    m_pSpinner->startAnimating();

    if (machine == "iPad2,5") {
        if (landscape) {
            titlebar->setFrame(Rect(0, 47, 1030, 40));
            m_pGoForwardButton->setFrame(Rect(985, 47, 35, 30));
            m_pGoBackButton->setFrame(Rect(950, 47, 35, 30));
        } else {
            titlebar->setFrame(Rect(0, 47, 770, 40));
            m_pGoForwardButton->setFrame(Rect(730, 47, 35, 30));
            m_pGoBackButton->setFrame(Rect(695, 47, 35, 30));
        }
    } else {
        m_pGoForwardButton->setFrame(Rect(W - 35, 47, 35, 30));
        m_pGoBackButton->setFrame(Rect(W - 70, 47, 35, 30));
    }

    m_pGoForwardButton->addTarget("goForwardButtonClicked", action(&MainViewController::goForwardButtonClicked));
    m_pGoForwardButton->setHidden(true);
    root->addSubview(m_pGoForwardButton);
    root->bringSubviewToFront(m_pGoForwardButton.get());
    setBrowserButtonsStatus();

    // The splash image for the idiom and the status bar's orientation.
    bool statusLandscape = platform::isLandscape(platform::ui::Application::shared().statusBarOrientation());
    std::string splashName;
    if (device.isPad()) {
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
    splash->setImage(Image::named(splashName));
    splash->setFrame(Rect(0, 0, W, H));
    root->addSubview(splash);

    if (isPadModel(model)) m_pSpinner->setCenter({W / 2, H / 2});

    Rect rootFrame = root->frame();
    for (auto& button : {m_pGoBackButton, m_pGoReloadButton, m_pGoForwardButton})
        button->setFrame(ArabicFrame::setSupportArabic(button->frame(), rootFrame));

    // The web user agent, for the in-house ads: asked of a throw-away web view.
    auto probe = std::make_shared<WebView>(Rect(0, 0, 0, 0));
    std::string userAgent = probe->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    SingletonClass::singleton().setUserAgent(userAgent);
    defaults.setString(userAgent, "useragent");
    defaults.synchronize();
}

void MainViewController::viewDidAppear(bool animated) {
    WebContainerViewController::viewDidAppear(animated);
    timers_.add(platform::RunLoop::main().after(20.0, [this] { PerformGoogleAnalytics(); }));
    clearFenceLists();
    evaluatePageCall("callOnOrientation()");
}

void MainViewController::evaluatePageCall(const platform::MarkedText& script) {
    if (auto& web = webView()) web->stringByEvaluatingJavaScriptFromString(script);
}

void MainViewController::getToken() {
    evaluatePageCall(pageCall("uniqueToken(\"%@\");", platform::CrossAppIdentifier::shared().value()));
}

void MainViewController::PerformGoogleAnalytics() {
    try {
        loadDataFromXML();
        if (trakingid.empty()) return;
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
    auto tracker = analytics.trackerWithTrackingId(trakingid);
    tracker->set(platform::analytics_field::AppVersion, platform::Bundle::main().infoString("CFBundleVersion").value_or(""));
    tracker->set(platform::analytics_field::SampleRate, "50.0");
    analytics.optOut = false;
}

bool MainViewController::canPerformAction(const std::string& action) const {
    if (action == "copy:" || action == "cut:" || action == "paste:") return copyCutAndPasteEnabled;
    return WebContainerViewController::canPerformAction(action);
}

void MainViewController::removeSplashScreen() {
    auto root = view();
    if (_adBannerView) root->addSubview(_adBannerView);
    if (auto* window = platform::ui::Application::shared().keyWindow()) window->bringSubviewToFront(button11.get());
    root->bringSubviewToFront(button11.get());
    if (m_pSpinner) {
        m_pSpinner->removeFromSuperview();
        m_pSpinner.reset();
    }
    if (splash) splash->removeFromSuperview();
}

void MainViewController::torchtest() { evaluatePageCall("TorchONOFF()"); }

std::string MainViewController::getUniqueDeviceIdentifierAsString() { return keychainDeviceIdentifier(); }

// ---- the ad close button ----

void MainViewController::aMethod() {
    if (button11) button11->setHidden(true);
    if (_adBannerView) {
        Rect screen = platform::ui::Screen::mainBounds();
        _adBannerView->setFrame(Rect(0, screen.height() - 50, screen.width(), 50));
    }
}

void MainViewController::fixupAdView(platform::Orientation from) {
    ++fixupAdViewCount_;
    platform::debugLog("fixupAdView from %s", platform::orientationName(from));
    if (!button11) return;
    if (auto* window = platform::ui::Application::shared().keyWindow()) window->bringSubviewToFront(button11.get());
    if (auto* root = viewIfLoaded()) root->bringSubviewToFront(button11.get());
    if (!_adBannerView) return;
    Rect screen = platform::ui::Screen::mainBounds();
    _adBannerView->setFrame(Rect(0, screen.height() - 50, screen.width(), 50));
    button11->setFrame(Rect(screen.width() - 33, screen.height() - 50 - bottomSize - 24, 32, 32));
    if (!adBannerViewIsVisible) button11->setHidden(true);
}

}  // namespace tovimar
