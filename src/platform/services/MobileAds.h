#pragma once
// The mobile ads client, simulated: banner views and interstitials by ad-unit
// id, loaded with a default request. Nothing is fetched. A banner view records
// each request it loads and shows its unit. An interstitial's load waits until
// the host or a test says how it ended (ready, or failed with an error); a ready
// interstitial presents itself once, as a full-screen screen over a view
// controller, and the host or a test closes that screen as its user would.
// Failures and dismissals reach the interstitial's delegate on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Error.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

// A default ad request.
struct MobileAdsRequest {};

class MobileAdsBannerView : public ui::View {
public:
    using ui::View::View;
    std::string kind() const override { return "MobileAdsBanner"; }
    std::string describe() const override;

    std::string adUnitID;
    // The screen that presents what a tapped ad opens (not owned).
    std::weak_ptr<ui::ViewController> rootViewController;
    // Records the request; the banner shows its unit's ad from then on.
    void loadRequest(const MobileAdsRequest& request = {});
    int requestsLoaded() const { return requests_; }

private:
    int requests_ = 0;
};

class MobileAdsInterstitial;

class MobileAdsInterstitialDelegate {
public:
    virtual ~MobileAdsInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(MobileAdsInterstitial& ad) {}
    virtual void interstitialDidFailToReceiveAdWithError(MobileAdsInterstitial& ad, const ui::Error& error) {}
    virtual void interstitialWillPresentScreen(MobileAdsInterstitial& ad) {}
    virtual void interstitialDidDismissScreen(MobileAdsInterstitial& ad) {}
};

// The full-screen screen of a presented interstitial.
class MobileAdsInterstitialViewController : public ui::ViewController {
public:
    explicit MobileAdsInterstitialViewController(std::string adUnitID) : adUnitID_(std::move(adUnitID)) {}
    std::string className() const override { return "MobileAdsInterstitialViewController"; }
    void loadView() override;
    const std::string& adUnitID() const { return adUnitID_; }

private:
    std::string adUnitID_;
};

class MobileAdsInterstitial : public std::enable_shared_from_this<MobileAdsInterstitial> {
    struct Passkey {};

public:
    enum class State { New, Loading, Ready, Failed, Shown, Dismissed };

    // Interstitials are made through create(), so the simulator can reach them.
    static std::shared_ptr<MobileAdsInterstitial> create(std::string adUnitID);
    MobileAdsInterstitial(Passkey, std::string adUnitID) : adUnitID_(std::move(adUnitID)) {}

    const std::string& adUnitID() const { return adUnitID_; }
    void setDelegate(std::weak_ptr<MobileAdsInterstitialDelegate> d) { delegate_ = std::move(d); }
    // Starts the one load of this interstitial (later calls do nothing).
    void loadRequest(const MobileAdsRequest& request = {});
    // Loaded and not shown yet.
    bool isReady() const { return state_ == State::Ready; }
    // Shown once already: an interstitial is never shown twice.
    bool hasBeenUsed() const { return state_ == State::Shown || state_ == State::Dismissed; }
    State state() const { return state_; }
    // Whether the ad can be presented over `root` now: it is ready, and `root`
    // can present a screen (it presents none, and its view is in the window).
    // Presenting spends the ad even when the platform refuses its screen, so
    // callers ask this first.
    bool canPresentFromRootViewController(const ui::ViewController& root) const;
    // Presents the ad over `root`, full screen, when it is ready; otherwise nothing.
    void presentFromRootViewController(ui::ViewController& root);
    // The screen on show, while it is.
    std::shared_ptr<MobileAdsInterstitialViewController> screen() const { return screen_.lock(); }

private:
    friend class MobileAdsSimulator;
    void finishLoad(bool ready, const ui::Error& error);
    void dismissed();

    std::string adUnitID_;
    std::weak_ptr<MobileAdsInterstitialDelegate> delegate_;
    State state_ = State::New;
    std::weak_ptr<MobileAdsInterstitialViewController> screen_;
};

// The environment's ads service. The host and the tests answer the loads and
// close the screens.
class MobileAdsSimulator {
public:
    static MobileAdsSimulator& current();

    // Every load waiting now ends ready (the delegate hears it received an ad),
    // or failed with `description` (the delegate hears the error). Returns how
    // many loads were answered.
    int answerLoads(bool ready, const std::string& description = "Request Error: No ad to show.");
    // The user closes the interstitial on show: its screen goes, then its
    // delegate hears the dismissal. False when none is on show, or when a
    // screen came over it (coverOfShown), which the user closes first: the
    // ad's close acts on the ad alone.
    bool dismissShown();
    // The screen over the interstitial on show (a notice's detail screen),
    // where one came over it; none otherwise.
    std::shared_ptr<ui::ViewController> coverOfShown() const;
    // Interstitials alive now, oldest first.
    std::vector<std::shared_ptr<MobileAdsInterstitial>> interstitials() const;

private:
    friend class MobileAdsInterstitial;
    std::vector<std::weak_ptr<MobileAdsInterstitial>> interstitials_;
};

}  // namespace platform
