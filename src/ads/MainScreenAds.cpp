/*
 * Keeps the main screen's ads in one object. The in-house banner is created at most once per load
 * through brezmontflag_ and brezmontflagparsecheck_, and its close button becomes tappable 15
 * seconds after layoutFirstSteps shows it. The slot's close button, button11_, and the bottom
 * space are placed by fixupAdView and hidden by fixupAdViewFromHide, and neither does anything
 * until buildSlotCloseButton has made the button. The mobile-ads banner is made once and later
 * only moved, and a new interstitial is loaded after each dismissal. Commands come in through iad
 * and presentInterstitial, and the banner and interstitial report back through the delegate
 * methods.
 */
#include "ads/MainScreenAds.h"

#include "ads/ScreenSize.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar {

using ads::screenSize;
using platform::ui::Rect;

namespace {

// A full-width strip 50 points high at the bottom of the screen; a 320 by 480 screen gives (0,
// 430, 320, 50).
Rect bottomBannerFrame() {
    platform::ui::Size s = screenSize();
    return Rect(0, s.height - 50, s.width, 50);
}

}  // namespace

// AdHost receives a Slot built from this object's banner, close-button and orientation fields, so
// the base class and this class work on the same members.
MainScreenAds::MainScreenAds(platform::ui::ViewController& screen, LayoutAfterParse layoutAfterParse)
    : AdHost(screen, Slot{bannerView1_, btnClose_, orientation_}), layoutAfterParse_(std::move(layoutAfterParse)) {}

void MainScreenAds::buildSlotCloseButton() {
    // The action captures this as a raw pointer, so it first checks through the weak reference
    // that the screen still exists before it calls aMethod.
    std::weak_ptr<platform::ui::ViewController> alive = screen_.weak_from_this();
    button11_ = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    button11_->setImage(platform::ui::Image::named("close_ad.png"));
    button11_->setIdentifier("button11");
    button11_->addTarget("aMethod", [this, alive] {
        if (alive.lock()) aMethod();
    });
    button11_->setHidden(true);
    screen_.view()->addSubview(button11_);
}

// Clearing both flags lets the next configuration parse ask for the banner again and create it.
void MainScreenAds::resetBeforeLoad() {
    brezmontflag_ = false;
    brezmontflagparsecheck_ = false;
}

void MainScreenAds::planIsFree() {
    flagtovimarads_ = true;
    requestInHouseBanner();
}

// brezmontflagparsecheck_ is recorded even when the banner already exists, and brezmontflag_ stops
// a second creation within the same load.
void MainScreenAds::requestInHouseBanner() {
    brezmontflagparsecheck_ = true;
    if (!brezmontflag_) createBannerView();
}

// ---- the in-house banner ----

void MainScreenAds::didFailToReceiveAdWithError(BrezmontBannerView&, const platform::ui::Error& error) {
    platform::debugLog("the in-house banner failed: %s", error.description.c_str());
}

void MainScreenAds::createBannerView() {
    brezmontflag_ = true;
    platform::record("ad", "in-house banner requested");
    platform::ui::Size s = screenSize();
    // A "bottom" layout and every other one start the banner at the same place.
    bannerView1_ = makeBannerView(Rect(35, s.height - 50, s.width, 50));
    btnClose_ = makeCloseButton(bannerCloseFrame(s.width, s.height));
    // The button stays disabled and hidden until layoutFirstSteps shows it and its timer enables
    // it.
    btnClose_->setEnabled(false);
    btnClose_->setHidden(true);
}

void MainScreenAds::layoutFirstSteps(BrezmontBannerView* view) {
    // After a close, bannerView1_ is empty while brezmontflag_ stays set, so the banner can only
    // be made again here, where a null view meets a pending configuration request.
    if (!view && brezmontflagparsecheck_) createBannerView();
    auto button = btnClose_;
    if (!button) return;
    button->setHidden(false);
    // The button shown now becomes tappable 15 seconds later; a later one waits for its own layout.
    std::weak_ptr<platform::ui::Button> weak = button;
    // The timer holds the button weakly, so a button closed within the 15 seconds is never
    // enabled.
    timers_.add(platform::RunLoop::main().after(15.0, [this, weak] {
        if (auto b = weak.lock()) btnCloseenable(b);
    }));
}

void MainScreenAds::btnCloseenable(const std::shared_ptr<platform::ui::Button>& button) { button->setEnabled(true); }

// For a 320 by 480 screen this gives (235, 415, 42, 50).
Rect MainScreenAds::bannerCloseFrame(float W, float H) const { return Rect(W - 85, H - 65, 42, 50); }

// The screen is kept alive while closeAd removes the banner and its button.
void MainScreenAds::tapThrough(platform::ui::View* sender) {
    auto keep = screen_.shared_from_this();
    closeAd(sender);
}

// ---- the iAd slot ----

void MainScreenAds::placeSlot() {
    // Without a slot banner nothing is placed, and button11_ keeps its current frame and
    // visibility.
    if (!_adBannerView_) return;
    Rect screen = platform::ui::Screen::mainBounds();
    double W = screen.width(), H = screen.height();
    // The close button's frame reads the screen the older systems way: turned in landscape.
    if (platform::isLandscape(platform::Device::current().orientation()) &&
        platform::Device::current().systemVersionNumber() < 8.0)
        std::swap(W, H);
    double bannerHeight = _adBannerView_->frame().height();
    button11_->setHidden(false);
    // With W 320, H 480, a banner 50 high and bottomSize_ 56, the button lands at (287, 350, 32,
    // 32).
    button11_->setFrame(Rect(W - 33, H - bannerHeight - bottomSize_ - 24, 32, 32));
    _adBannerView_->setFrame(bottomBannerFrame());
}

void MainScreenAds::fixupAdView(platform::Orientation) {
    // The count rises on every call, even when button11_ does not exist yet.
    ++fixupAdViewCount_;
    if (!button11_) return;
    if (auto* window = platform::ui::Application::shared().keyWindow())
        window->bringSubviewToFront(button11_.get());
    if (auto* root = screen_.viewIfLoaded()) root->bringSubviewToFront(button11_.get());
    platform::ui::animate(0.2, [this] {
        // Every call reads the configuration again, so a changed layout takes effect at the next
        // fixup.
        bottomSize_ = layoutAfterParse_() == "bottom" ? 56 : 0;
        placeSlot();
        // placeSlot has just shown the button, so a slot whose banner is not visible hides it
        // again.
        if (!adBannerViewIsVisible_) {
            button11_->setHidden(true);
            if (_adBannerView_) _adBannerView_->setFrame(bottomBannerFrame());
        }
    });
}

void MainScreenAds::fixupAdViewFromHide(platform::Orientation) {
    if (!button11_) return;
    platform::ui::animate(0.2, [this] {
        if (_adBannerView_) {
            placeSlot();
            button11_->setHidden(true);
            _adBannerView_->setHidden(true);
            adBannerViewIsVisible_ = false;
        }
        button11_->setHidden(true);
        if (!adBannerViewIsVisible_ && _adBannerView_) _adBannerView_->setFrame(bottomBannerFrame());
    });
}

void MainScreenAds::aMethod() {
    if (button11_) button11_->setHidden(true);
    if (_adBannerView_) _adBannerView_->setFrame(bottomBannerFrame());
}

// ---- the ad commands ----

void MainScreenAds::iad(const std::string& word) {
    platform::Orientation orientation = platform::Device::current().orientation();
    if (word == "bottom") {
        if (adBannerViewIsVisible_) fixupAdView(orientation);
    } else if (word == "hide") {
        // bottomSize_ is set here, but the hide path does not read it; the next fixupAdView
        // recomputes it.
        bottomSize_ = -100;
        fixupAdViewFromHide(orientation);
    } else {
        fixupAdView(orientation);
    }
}

void MainScreenAds::presentInterstitial() {
    // Presenting spends the ad even when the platform refuses its screen (a
    // notice's detail screen is over the main screen): a ready ad that cannot
    // come up now stays ready for the next command.
    if (interstitial_ && interstitial_->canPresentFromRootViewController(screen_))
        interstitial_->presentFromRootViewController(screen_);
}

// ---- mobile ads ----

void MainScreenAds::createAdmobBanner() {
    Rect frame = bottomBannerFrame();
    // A second call only moves the existing banner to the current bottom frame, for example after
    // a rotation.
    if (admobBanner_) {
        admobBanner_->setFrame(frame);
        return;
    }
    auto banner = std::make_shared<platform::MobileAdsBannerView>(frame);
    // When the key is missing, the ad unit id is empty.
    banner->adUnitID = platform::UserDefaults::standard().stringForKey("appMobIdBannerIphone").value_or("");
    banner->rootViewController = screen_.weak_from_this();
    admobBanner_ = banner;
    screen_.view()->addSubview(banner);
    banner->loadRequest();
}

void MainScreenAds::createAndLoadInterstitial() {
    auto ad = platform::MobileAdsInterstitial::create(
        platform::UserDefaults::standard().stringForKey("appMobIdInterstitialIphone").value_or(""));
    interstitial_ = ad;
    if (auto owner = screen_.weak_from_this().lock())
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
