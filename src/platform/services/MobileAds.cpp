/*
 * Implements the simulated ad client. Banner views count and record their requests. Interstitials
 * made by create() are held weakly by the current environment's simulator and move through New,
 * Loading, Ready or Failed, Shown and Dismissed. A load stays in Loading until answerLoads settles
 * it through finishLoad. Presenting puts a full-screen screen over the root, and dismissShown
 * closes that screen before calling dismissed. Each delegate call comes after the state changes,
 * so a delegate reading state() sees the new state.
 */
#include "platform/services/MobileAds.h"

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace platform {

std::string MobileAdsBannerView::describe() const {
    // The banner counts as loaded once any request was made, whatever the count.
    std::string state = "unit=" + ui::quoteText(adUnitID);
    if (requests_ > 0) state += " loaded";
    return describeWith(state);
}

void MobileAdsBannerView::loadRequest(const MobileAdsRequest&) {
    ++requests_;
    record("ad", "banner requested for " + adUnitID);
}

void MobileAdsInterstitialViewController::loadView() {
    // A black view the size of the main screen, with a white centred "Test Ad" label 40 high
    // across its top.
    auto v = std::make_shared<ui::View>(ui::Screen::mainBounds());
    v->setBackgroundColor(ui::Color::black());
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, v->frame().width(), 40));
    label->text = "Test Ad";
    label->textColor = ui::Color::white();
    label->textAlignment = ui::TextAlignment::Center;
    v->addSubview(label);
    setView(v);
}

// ---- MobileAdsInterstitial --------------------------------------------------------

std::shared_ptr<MobileAdsInterstitial> MobileAdsInterstitial::create(std::string adUnitID) {
    // Passkey is private, so only create can build an interstitial, and every one is therefore
    // registered with the simulator.
    auto ad = std::make_shared<MobileAdsInterstitial>(Passkey{}, std::move(adUnitID));
    auto& list = MobileAdsSimulator::current().interstitials_;
    // Dead entries are pruned at each creation, so the list does not keep growing, and the
    // survivors stay oldest first.
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    list.push_back(ad);
    return ad;
}

void MobileAdsInterstitial::loadRequest(const MobileAdsRequest&) {
    // Only a New interstitial starts loading, so it has at most one load.
    if (state_ != State::New) return;
    state_ = State::Loading;
    record("ad", "interstitial requested for " + adUnitID_);
}

void MobileAdsInterstitial::finishLoad(bool ready, const ui::Error& error) {
    // Answers for interstitials that are not waiting are ignored.
    if (state_ != State::Loading) return;
    // Keeps this interstitial alive through the delegate call, in case the delegate drops the last
    // reference.
    auto keep = shared_from_this();
    state_ = ready ? State::Ready : State::Failed;
    auto d = delegate_.lock();
    // Without a live delegate the state still changes.
    if (!d) return;
    if (ready)
        d->interstitialDidReceiveAd(*this);
    else
        d->interstitialDidFailToReceiveAdWithError(*this, error);
}

bool MobileAdsInterstitial::canPresentFromRootViewController(const ui::ViewController& root) const {
    if (state_ != State::Ready) return false;
    if (auto why = root.whyCannotPresent()) {
        debugLog("the interstitial %s cannot be presented on %s %s", adUnitID_.c_str(), root.className().c_str(),
                 why->c_str());
        return false;
    }
    return true;
}

void MobileAdsInterstitial::presentFromRootViewController(ui::ViewController& root) {
    // This covers Shown and Dismissed too, so an interstitial presents at most once.
    if (state_ != State::Ready) {
        debugLog("the interstitial %s is not ready", adUnitID_.c_str());
        return;
    }
    auto keep = shared_from_this();
    // The state becomes Shown before the root is asked to present, so the ad is spent even if the
    // root refuses.
    state_ = State::Shown;
    if (auto d = delegate_.lock()) d->interstitialWillPresentScreen(*this);
    auto screen = std::make_shared<MobileAdsInterstitialViewController>(adUnitID_);
    // Held weakly, so screen() turns null once nothing presents the screen any longer.
    screen_ = screen;
    root.presentViewController(screen, true);
}

void MobileAdsInterstitial::dismissed() {
    auto keep = shared_from_this();
    state_ = State::Dismissed;
    if (auto d = delegate_.lock()) d->interstitialDidDismissScreen(*this);
}

// ---- MobileAdsSimulator -----------------------------------------------------------

MobileAdsSimulator& MobileAdsSimulator::current() { return Environment::current().service<MobileAdsSimulator>(); }

std::vector<std::shared_ptr<MobileAdsInterstitial>> MobileAdsSimulator::interstitials() const {
    std::vector<std::shared_ptr<MobileAdsInterstitial>> out;
    for (const auto& w : interstitials_)
        if (auto ad = w.lock()) out.push_back(std::move(ad));
    return out;
}

int MobileAdsSimulator::answerLoads(bool ready, const std::string& description) {
    int answered = 0;
    // Walks a snapshot of strong references, so delegates creating or releasing interstitials do
    // not disturb the loop. With three alive and one of them Loading, it returns 1.
    for (auto& ad : interstitials()) {
        if (ad->state() != MobileAdsInterstitial::State::Loading) continue;
        record("ad", "interstitial " + ad->adUnitID() + (ready ? " ready" : " failed"));
        ad->finishLoad(ready, ui::Error{"MobileAdsErrorDomain", 1, description, ""});
        ++answered;
    }
    return answered;
}

namespace {

// The screen of an interstitial on show, while it is presented.
std::shared_ptr<MobileAdsInterstitialViewController> shownScreen(const MobileAdsInterstitial& ad) {
    auto screen = ad.screen();
    // The ad must be Shown and its screen still presented by something.
    if (ad.state() != MobileAdsInterstitial::State::Shown || !screen || !screen->presentingViewController())
        return nullptr;
    return screen;
}

}  // namespace

std::shared_ptr<ui::ViewController> MobileAdsSimulator::coverOfShown() const {
    // Only the first interstitial on show is considered.
    for (auto& ad : interstitials())
        if (auto screen = shownScreen(*ad)) return screen->presentedViewController();
    return nullptr;
}

bool MobileAdsSimulator::dismissShown() {
    for (auto& ad : interstitials()) {
        auto screen = shownScreen(*ad);
        if (!screen) continue;
        // Its close lies under the screen over it: the ad's dismissal would
        // close that screen instead.
        if (screen->presentedViewController()) return false;
        // Captured weakly, so the pending dismissal does not keep the ad alive; if the ad is gone
        // when it completes, no delegate hears it.
        std::weak_ptr<MobileAdsInterstitial> weak = ad;
        screen->dismissViewController(true, [weak] {
            if (auto a = weak.lock()) a->dismissed();
        });
        // Only one interstitial is closed per call.
        return true;
    }
    return false;
}

}  // namespace platform
