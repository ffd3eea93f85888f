#pragma once
// The ads of the main screen: the builder's ad-network banner with its close
// button (created once when the configuration asks for it, laid out at its
// first ad and at every autorotation check, closed by its button and made again
// at the next check), the iAd slot's close button and the bottom space the
// router's `iad` command and the rotation ask for, and the mobile ads client's
// banner (made once, moved afterwards) and interstitial (a fresh one at every
// configuration parse and after every dismissal). The main screen's ad methods
// forward here; the state stays on the main screen.

#include "ads/AdHost.h"
#include "platform/core/RunLoop.h"
#include "platform/services/MobileAds.h"

namespace tovimar {

class MainViewController;

class MainScreenAds : public AdHost, public platform::MobileAdsInterstitialDelegate {
public:
    explicit MainScreenAds(MainViewController& screen);

    // ---- the in-house banner ----
    std::string adTypeRequestForBrezmontBannerView(BrezmontBannerView& view) override { return "banner"; }
    void didFailToReceiveAdWithError(BrezmontBannerView& view, const platform::ui::Error& error) override;
    // The banner at x = 35 (the first layout moves it) and its disabled, hidden close button.
    void createBannerView() override;
    // The close button: banner and button leave the screen; the flags stay, so
    // the next autorotation check makes them again.
    void tapThrough(platform::ui::View* sender) override;
    void btnCloseenable(const std::shared_ptr<platform::ui::Button>& button);

    // ---- the iAd slot (no iAd banner is ever made; its close button exists) ----
    // Re-reads the configuration, keeps 56 points free under a "bottom"
    // layout (0 otherwise) and places the slot's close button.
    void fixupAdView(platform::Orientation orientation);
    // The same without the configuration and `bottomSize`, hiding the slot.
    void fixupAdViewFromHide(platform::Orientation orientation);
    // The slot's close button: hides it.
    void aMethod();

    // ---- mobile ads ----
    void createAdmobBanner();
    void createAndLoadInterstitial();
    void interstitialDidFailToReceiveAdWithError(platform::MobileAdsInterstitial& ad,
                                                 const platform::ui::Error& error) override;
    void interstitialDidDismissScreen(platform::MobileAdsInterstitial& ad) override;

protected:
    void layoutFirstSteps(BrezmontBannerView* view) override;
    platform::ui::Rect bannerCloseFrame(float W, float H) const override;

private:
    // Places the slot's banner, when there is one, and its close button.
    void placeSlot();

    MainViewController& main_;
    // Delayed calls of these ads; cancelled when the main screen goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
