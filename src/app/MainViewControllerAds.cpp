// The main screen's ad methods: each forwards to the screen's ads role
// (ads/MainScreenAds), which keeps the ads' state.

#include "ads/MainScreenAds.h"
#include "app/MainViewController.h"

namespace tovimar {

MainScreenAds& MainViewController::ads() const {
    if (!ads_) {
        // The screen owns its ads, so they never outlive it.
        auto& screen = const_cast<MainViewController&>(*this);
        ads_ = std::make_shared<MainScreenAds>(screen, [&screen] {
            screen.loadDataFromXML();
            return screen.configuration().layout;
        });
    }
    return *ads_;
}

void MainViewController::createBannerView() { ads().createBannerView(); }

void MainViewController::createAdmobBanner() { ads().createAdmobBanner(); }

void MainViewController::createAndLoadInterstitial() { ads().createAndLoadInterstitial(); }

void MainViewController::aMethod() { ads().aMethod(); }

void MainViewController::fixupAdView(platform::Orientation from) { ads().fixupAdView(from); }

int MainViewController::fixupAdViewCount() const { return ads().fixupAdViewCount(); }

void MainViewController::fixupAdViewFromHide(platform::Orientation from) { ads().fixupAdViewFromHide(from); }

bool MainViewController::shouldAutorotate() const { return ads().shouldAutorotate(); }

}  // namespace tovimar
