#include "ads/MainScreenAds.h"

#include "ads/ScreenSize.h"
#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

using ads::screenSize;
using platform::ui::Rect;

namespace {

Rect bottomBannerFrame() {
    platform::ui::Size s = screenSize();
    return Rect(0, s.height - 50, s.width, 50);
}

}  // namespace

MainScreenAds::MainScreenAds(MainViewController& screen)
    : AdHost(screen, Slot{screen.bannerView1, screen.btnClose, screen.orientation}), main_(screen) {}

// ---- the in-house banner ----

void MainScreenAds::didFailToReceiveAdWithError(BrezmontBannerView&, const platform::ui::Error& error) {
    platform::debugLog("the in-house banner failed: %s", error.description.c_str());
}

void MainScreenAds::createBannerView() {
    main_.brezmontflag = true;
    platform::record("ad", "in-house banner requested");
    platform::ui::Size s = screenSize();
    // A "bottom" layout and every other one start the banner at the same place.
    main_.bannerView1 = makeBannerView(Rect(35, s.height - 50, s.width, 50));
    main_.btnClose = makeCloseButton(bannerCloseFrame(s.width, s.height));
    main_.btnClose->setEnabled(false);
    main_.btnClose->setHidden(true);
}

void MainScreenAds::layoutFirstSteps(BrezmontBannerView* view) {
    if (!view && main_.brezmontflagparsecheck) createBannerView();
    auto button = main_.btnClose;
    if (!button) return;
    button->setHidden(false);
    // The button shown now becomes tappable 15 seconds later; a later one waits for its own layout.
    std::weak_ptr<platform::ui::Button> weak = button;
    timers_.add(platform::RunLoop::main().after(15.0, [this, weak] {
        if (auto b = weak.lock()) btnCloseenable(b);
    }));
}

void MainScreenAds::btnCloseenable(const std::shared_ptr<platform::ui::Button>& button) { button->setEnabled(true); }

Rect MainScreenAds::bannerCloseFrame(float W, float H) const { return Rect(W - 85, H - 65, 42, 50); }

void MainScreenAds::tapThrough(platform::ui::View* sender) {
    auto keep = main_.shared_from_this();
    closeAd(sender);
}

// ---- the iAd slot ----

void MainScreenAds::placeSlot() {
    if (!main_._adBannerView) return;
    Rect screen = platform::ui::Screen::mainBounds();
    double W = screen.width(), H = screen.height();
    // The close button's frame reads the screen the older systems way: turned in landscape.
    if (platform::isLandscape(platform::Device::current().orientation()) &&
        platform::Device::current().systemVersionNumber() < 8.0)
        std::swap(W, H);
    double bannerHeight = main_._adBannerView->frame().height();
    main_.button11->setHidden(false);
    main_.button11->setFrame(Rect(W - 33, H - bannerHeight - main_.bottomSize - 24, 32, 32));
    main_._adBannerView->setFrame(bottomBannerFrame());
}

void MainScreenAds::fixupAdView(platform::Orientation) {
    if (!main_.button11) return;
    if (auto* window = platform::ui::Application::shared().keyWindow())
        window->bringSubviewToFront(main_.button11.get());
    if (auto* root = main_.viewIfLoaded()) root->bringSubviewToFront(main_.button11.get());
    platform::ui::animate(0.2, [this] {
        main_.loadDataFromXML();
        main_.bottomSize = main_.layout == "bottom" ? 56 : 0;
        placeSlot();
        if (!main_.adBannerViewIsVisible) {
            main_.button11->setHidden(true);
            if (main_._adBannerView) main_._adBannerView->setFrame(bottomBannerFrame());
        }
    });
}

void MainScreenAds::fixupAdViewFromHide(platform::Orientation) {
    if (!main_.button11) return;
    platform::ui::animate(0.2, [this] {
        if (main_._adBannerView) {
            placeSlot();
            main_.button11->setHidden(true);
            main_._adBannerView->setHidden(true);
            main_.adBannerViewIsVisible = false;
        }
        main_.button11->setHidden(true);
        if (!main_.adBannerViewIsVisible && main_._adBannerView) main_._adBannerView->setFrame(bottomBannerFrame());
    });
}

void MainScreenAds::aMethod() {
    if (main_.button11) main_.button11->setHidden(true);
    if (main_._adBannerView) main_._adBannerView->setFrame(bottomBannerFrame());
}

// ---- mobile ads ----

void MainScreenAds::createAdmobBanner() {
    Rect frame = bottomBannerFrame();
    if (main_.admobBanner) {
        main_.admobBanner->setFrame(frame);
        return;
    }
    auto banner = std::make_shared<platform::MobileAdsBannerView>(frame);
    banner->adUnitID = platform::UserDefaults::standard().stringForKey("appMobIdBannerIphone").value_or("");
    banner->rootViewController = main_.weak_from_this();
    main_.admobBanner = banner;
    main_.view()->addSubview(banner);
    banner->loadRequest();
}

void MainScreenAds::createAndLoadInterstitial() {
    auto ad = platform::MobileAdsInterstitial::create(
        platform::UserDefaults::standard().stringForKey("appMobIdInterstitialIphone").value_or(""));
    main_.interstitial = ad;
    if (auto owner = main_.weak_from_this().lock())
        ad->setDelegate(std::shared_ptr<platform::MobileAdsInterstitialDelegate>(owner, this));
    ad->loadRequest();
}

void MainScreenAds::interstitialDidFailToReceiveAdWithError(platform::MobileAdsInterstitial&,
                                                            const platform::ui::Error& error) {
    platform::debugLog("interstitialDidFailToReceiveAdWithError: %s", error.description.c_str());
}

void MainScreenAds::interstitialDidDismissScreen(platform::MobileAdsInterstitial&) {
    platform::debugLog("interstitialDidDismissScreen");
    // A shown interstitial cannot be shown again: a new one for the next command.
    createAndLoadInterstitial();
}

}  // namespace tovimar
