/*
 * Shows the video ad, with the banner work handed to a private Host built on AdHost when the
 * screen is constructed; the host asks for ad type "vast". viewDidLoad makes the view transparent
 * and has the host make the banner view and a close button that, unlike the interstitial's, starts
 * visible. A failed video hides the button and presents a new interstitial screen. The close
 * button closes the ad and dismisses this screen without animation.
 */
#include "ads/ThirdViewController.h"

#include "ads/AdHost.h"
#include "ads/BrezmontBannerView.h"
#include "ads/SecondViewController.h"
#include "platform/core/Log.h"

namespace tovimar {

using platform::ui::Rect;

// The video-ad screen's host of its banner view.
class ThirdViewController::Host : public AdHost {
public:
    explicit Host(ThirdViewController& screen)
        : AdHost(screen, Slot{screen.bannerView1_, screen.btnClose_, screen.orientation_}), owner_(screen) {}

    std::string adTypeRequestForBrezmontBannerView(BrezmontBannerView&) override { return "vast"; }

    // The interstitial takes the failed video's place.
    void didFailToReceiveAdWithError(BrezmontBannerView&, const platform::ui::Error& error) override {
        // Keeps the screen alive until this method returns, should a step below drop its last
        // reference.
        auto keep = owner_.shared_from_this();
        if (owner_.btnClose_) owner_.btnClose_->setHidden(true);
        platform::debugLog("%s", error.description.c_str());
        // Under a screen that came over the ad (a notice's detail screen), it comes once that one has gone.
        owner_.presentWhenInFront(std::make_shared<SecondViewController>(), true);
    }

    void createBannerView() override {
        owner_.bannerView1_ = makeBannerView(Rect(0, 0, 0, 0));
        owner_.btnClose_ = makeCloseButton(Rect(owner_.view()->frame().width() - 42, 15, 42, 42));
    }

    void tapThrough(platform::ui::View* sender) override {
        auto keep = owner_.shared_from_this();
        closeAd(sender);
        // Only this screen is dismissed, unanimated, whereas the interstitial dismisses from the
        // window's root.
        owner_.dismissViewController(false);
    }

protected:
    void layoutFirstSteps(BrezmontBannerView* view) override {
        // No timer here: the close button stays as created, and a missing banner view is made
        // again with its button.
        if (!view) createBannerView();
    }

    // The same frame as the interstitial's: for W 320 and H 480, 42 by 50 at x 285, y 400.
    Rect bannerCloseFrame(float W, float H) const override { return Rect(W - 35, H - 80, 42, 50); }

private:
    ThirdViewController& owner_;
};

ThirdViewController::ThirdViewController() : host_(std::make_unique<Host>(*this)) {}

ThirdViewController::~ThirdViewController() = default;

void ThirdViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::ui::Color::white(1.0, 0.0));
    createBannerView();
}

void ThirdViewController::createBannerView() { host_->createBannerView(); }

bool ThirdViewController::shouldAutorotate() const { return host_->shouldAutorotate(); }

std::string ThirdViewController::stringFromDeviceOrientation(platform::Orientation o) {
    return host_->stringFromDeviceOrientation(o);
}

void ThirdViewController::tapThrough(platform::ui::View* sender) { host_->tapThrough(sender); }

void ThirdViewController::btnclosefunction() {
    if (btnClose_) btnClose_->setHidden(true);
}

}  // namespace tovimar
