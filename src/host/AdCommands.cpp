// Scenario commands of the ads: the user's ad-tracking switch, the mobile ads
// client's answers to interstitial loads and the user closing an
// interstitial, and the end of a playing video ad. Ads are tapped with
// `tap ad` (the ad's tap area) and closed with `tap adClose`; the ad server
// is a loopback server (`serve ads.server`, `reply /md.request_test1.php 200 BODY`).

#include <functional>

#include "ads/BrezmontBannerView.h"
#include "host/Host.h"
#include "platform/services/AdvertisingIdentifier.h"
#include "platform/services/MobileAds.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar::host {

namespace {

bool tracking(Scenario& s, const Arguments& args) {
    auto on = onOff(args.text());
    if (!on) {
        s.fail("tracking needs on or off");
        return false;
    }
    platform::AdvertisingIdentifierManager::sharedManager().setAdvertisingTrackingEnabled(*on);
    s.out() << "  ad tracking is " << (*on ? "allowed" : "limited") << "\n";
    return true;
}

bool interstitial(Scenario& s, const Arguments& args) {
    const std::string what = args.text();
    auto& ads = platform::MobileAdsSimulator::current();
    settle();
    if (what == "ready" || what == "fail") {
        int answered = ads.answerLoads(what == "ready");
        if (answered == 0) {
            s.fail("no interstitial is loading");
            return false;
        }
    } else if (what == "dismiss") {
        // The user closes the ad itself: not while a screen lies over it.
        if (auto cover = ads.coverOfShown()) {
            s.fail("the interstitial is covered by " + cover->className() + ": close that first");
            return false;
        }
        if (!ads.dismissShown()) {
            s.fail("no interstitial is on show");
            return false;
        }
    } else {
        s.fail("interstitial needs ready, fail or dismiss");
        return false;
    }
    settle();
    return true;
}

// The topmost ad banner view of the window that plays a video.
BrezmontBannerView* playingVideoAd(platform::ui::View& root) {
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* found = playingVideoAd(**it)) return found;
    auto* banner = dynamic_cast<BrezmontBannerView*>(&root);
    if (banner && banner->moviePlayController() &&
        banner->moviePlayController()->playbackState() == platform::media::MoviePlaybackState::Playing)
        return banner;
    return nullptr;
}

bool video(Scenario& s, const Arguments& args) {
    if (args.text() != "end") {
        s.fail("video needs end");
        return false;
    }
    settle();
    auto* window = platform::ui::Application::shared().keyWindow();
    BrezmontBannerView* banner = window ? playingVideoAd(*window) : nullptr;
    if (!banner) {
        s.fail("no video ad is playing");
        return false;
    }
    banner->moviePlayController()->endPlayback();
    settle();
    return true;
}

const HostCommands registration{
    {"tracking", "tracking on|off           the user allows ad tracking, or limits it", &tracking},
    {"interstitial",
     "interstitial ready|fail|dismiss  the mobile-ads interstitial loads, fails, or is closed (not while a screen "
     "covers it)",
     &interstitial},
    {"video", "video end                 the playing video ad reaches its end", &video},
};

}  // namespace

}  // namespace tovimar::host
