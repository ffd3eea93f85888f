/*
 * Shows a full-screen interstitial ad, with the banner work handed to a private Host built on
 * AdHost when the screen is constructed. viewDidLoad makes the view transparent and has the host
 * make the banner view and a hidden close button. Once the host lays the ad out, a 2-second timer
 * calls btnclosefunction, which shows the button over black. A failed ad removes the banner, posts
 * "CloseVideoAd" and dismisses what the window's root presents.
 */
#include "ads/SecondViewController.h"

#include "ads/AdHost.h"
#include "ads/BrezmontBannerView.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace tovimar {

using platform::ui::Rect;

namespace {

// What the window's root screen presents goes (this screen and any under it).
void dismissFromRoot(platform::ui::ViewController& screen) {
    auto* view = screen.viewIfLoaded();
    auto* window = view ? view->window() : nullptr;
    // Nothing is dismissed when the view is not loaded, is not in a window, or the window has no
    // root screen; otherwise the root's dismissal is animated.
    if (!window || !window->rootViewController()) return;
    auto root = window->rootViewController();
    root->dismissViewController(true);
}

}  // namespace

// The interstitial screen's host of its banner view.
class SecondViewController::Host : public AdHost {
public:
    explicit Host(SecondViewController& screen)
        : AdHost(screen, Slot{screen.bannerView1_, screen.btnClose_, screen.orientation_}), owner_(screen) {}

    std::string adTypeRequestForBrezmontBannerView(BrezmontBannerView&) override { return "interstitial"; }

    void didFailToReceiveAdWithError(BrezmontBannerView&, const platform::ui::Error& error) override {
        // Keeps the screen alive until this method returns, should a step below drop its last
        // reference.
        auto keep = owner_.shared_from_this();
        if (owner_.btnClose_) owner_.btnClose_->setHidden(true);
        platform::debugLog("%s", error.description.c_str());
        // Moving the pointer out leaves bannerView1_ empty before the view leaves its superview.
        if (auto banner = std::move(owner_.bannerView1_)) banner->removeFromSuperview();
        platform::NotificationCenter::defaultCenter().post("CloseVideoAd", &owner_);
        // A screen that came over the ad meanwhile stays until the user closes it.
        SecondViewController* screen = &owner_;
        owner_.whenInFront([screen] { dismissFromRoot(*screen); });
    }

    void createBannerView() override {
        owner_.bannerView1_ = makeBannerView(Rect(0, 0, 0, 0));
        // Hidden until the ad has been laid out for 2 seconds.
        owner_.btnClose_ = makeCloseButton(Rect(owner_.view()->frame().width() - 42, 15, 42, 42));
        owner_.btnClose_->setHidden(true);
    }

    void tapThrough(platform::ui::View* sender) override {
        auto keep = owner_.shared_from_this();
        closeAd(sender);
        dismissFromRoot(owner_);
    }

protected:
    void layoutFirstSteps(BrezmontBannerView* view) override {
        // Only a weak reference is held, so a screen gone before the 2 seconds pass is not called.
        std::weak_ptr<platform::ui::ViewController> alive = owner_.weak_from_this();
        SecondViewController* screen = &owner_;
        owner_.timers_.add(platform::RunLoop::main().after(2.0, [alive, screen] {
            if (alive.lock()) screen->btnclosefunction();
        }));
        if (!view) createBannerView();
    }

    // For W 320 and H 480 the frame is 42 by 50 at x 285, y 400.
    Rect bannerCloseFrame(float W, float H) const override { return Rect(W - 35, H - 80, 42, 50); }

private:
    SecondViewController& owner_;
};

SecondViewController::SecondViewController() : host_(std::make_unique<Host>(*this)) {}

SecondViewController::~SecondViewController() = default;

void SecondViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::ui::Color::white(1.0, 0.0));
    createBannerView();
}

void SecondViewController::createBannerView() { host_->createBannerView(); }

bool SecondViewController::shouldAutorotate() const { return host_->shouldAutorotate(); }

std::string SecondViewController::stringFromDeviceOrientation(platform::Orientation o) {
    return host_->stringFromDeviceOrientation(o);
}

void SecondViewController::tapThrough(platform::ui::View* sender) { host_->tapThrough(sender); }

void SecondViewController::btnclosefunction() {
    if (btnClose_) btnClose_->setHidden(false);
    view()->setBackgroundColor(platform::ui::Color::black());
}

}  // namespace tovimar
