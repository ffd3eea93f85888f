#pragma once
// The ads of the main screen: the builder's ad-network banner with its close
// button (created once when the configuration asks for it, laid out at its
// first ad and at every autorotation check, closed by its button and made again
// at the next check), the iAd slot's close button and the bottom space the
// router's `iad` command and the rotation ask for, and the mobile ads client's
// banner (made once, moved afterwards) and interstitial (a fresh one at every
// configuration parse and after every dismissal). The main screen's ad methods
// forward here, and this object keeps the ads' state. Of the main screen it
// takes only the screen itself, as the platform knows it (its view, the root
// the ads present from, its lifetime), and the layout that a fresh read of the
// configuration gives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdHost.h"
#include "platform/core/RunLoop.h"
#include "platform/services/MobileAds.h"

namespace tovimar {

class MainScreenAds : public AdHost, public platform::MobileAdsInterstitialDelegate {
public:
    // Reads the configuration again and answers its layout ("bottom", ...).
    using LayoutAfterParse = std::function<std::string()>;

    MainScreenAds(platform::ui::ViewController& screen, LayoutAfterParse layoutAfterParse);

    // ---- the screen's view load and configuration parse ----
    // The iAd slot's hidden close button, on the screen's view.
    void buildSlotCloseButton();
    // The in-house banner flags as the view load sets them.
    void resetBeforeLoad();
    // The plan "Free": the ads flag, and the in-house banner.
    void planIsFree();
    // Sets the in-house-banner flag and creates the banner unless it exists.
    void requestInHouseBanner();
    // The bottom space the layout leaves (70 for "bottom", 0 at the view load).
    void setBottomSize(std::int32_t size) { bottomSize_ = size; }

    // ---- the ad commands ----
    // `iad`: "bottom" lays the slot out when its banner shows, "hide" hides it,
    // any other word lays it out.
    void iad(const std::string& word);
    // `admobinterstitial`: the current interstitial, when it is ready.
    void presentInterstitial();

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

public:
    // ---- the state ----
    // The iAd slot's banner (nothing here creates one, so it stays empty) and
    // its close button; whether its banner shows.
    const std::shared_ptr<platform::ui::View>& _adBannerView() const { return _adBannerView_; }
    const std::shared_ptr<platform::ui::Button>& button11() const { return button11_; }
    bool adBannerViewIsVisible() const { return adBannerViewIsVisible_; }
    // The iAd banner's delegate would set this; nothing here makes an iAd
    // banner, so only tests do.
    void setAdBannerViewIsVisible(bool visible) { adBannerViewIsVisible_ = visible; }
    // The size class the banner was last told to take ("portrait" or "landscape").
    const std::string& adBannerContentSize() const { return adBannerContentSize_; }
    // The rotation tells the slot's banner, when there is one, its size class.
    void setAdBannerContentSize(const std::string& sizeClass) {
        if (_adBannerView_) adBannerContentSize_ = sizeClass;
    }
    // The in-house banner (none before it is made and after it is closed), its
    // close button, and the last orientation of the autorotation check.
    const std::shared_ptr<BrezmontBannerView>& bannerView1() const { return bannerView1_; }
    const std::shared_ptr<platform::ui::Button>& btnClose() const { return btnClose_; }
    platform::Orientation orientation() const { return orientation_; }
    // The plan's ads flag; the banner made once; the configuration asks for it.
    bool flagtovimarads() const { return flagtovimarads_; }
    bool brezmontflag() const { return brezmontflag_; }
    bool brezmontflagparsecheck() const { return brezmontflagparsecheck_; }
    // The mobile-ads banner and the current interstitial.
    const std::shared_ptr<platform::MobileAdsBannerView>& admobBanner() const { return admobBanner_; }
    const std::shared_ptr<platform::MobileAdsInterstitial>& interstitial() const { return interstitial_; }
    // The space kept free under the slot.
    std::int32_t bottomSize() const { return bottomSize_; }
    // How often fixupAdView has run.
    int fixupAdViewCount() const { return fixupAdViewCount_; }

private:
    // Places the slot's banner, when there is one, and its close button.
    void placeSlot();

    LayoutAfterParse layoutAfterParse_;
    std::shared_ptr<platform::ui::View> _adBannerView_;
    std::string adBannerContentSize_;
    bool adBannerViewIsVisible_ = false;
    std::shared_ptr<platform::ui::Button> button11_;
    std::shared_ptr<BrezmontBannerView> bannerView1_;
    std::shared_ptr<platform::ui::Button> btnClose_;
    bool flagtovimarads_ = false;
    platform::Orientation orientation_ = platform::Orientation::Unknown;
    bool brezmontflag_ = false;
    bool brezmontflagparsecheck_ = false;
    std::shared_ptr<platform::MobileAdsBannerView> admobBanner_;
    std::shared_ptr<platform::MobileAdsInterstitial> interstitial_;
    std::int32_t bottomSize_ = 0;
    int fixupAdViewCount_ = 0;
    // Delayed calls of these ads; cancelled when the main screen goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
