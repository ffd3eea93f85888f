// The handlers of the ad commands: the mobile-ads interstitial shown when it is
// ready, the video-ad screen presented over the main screen, and the iAd
// slot's placement.

#include "router/AdCommands.h"

#include <memory>

#include "ads/MainScreenAds.h"
#include "ads/ThirdViewController.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/services/MobileAds.h"
#include "platform/ui/Geometry.h"
#include "router/CommandContext.h"

namespace tovimar::router::ads {

namespace {

void admobinterstitial(CommandContext& main, const CommandRequest&) { main.ads().presentInterstitial(); }

// The screen is made, its view loaded (the video-ad request starts) and set
// up to show over the main screen, and presented there: its close button, its
// video's tap area and its fall-back interstitial all need it on screen.
void interstitialvideo(CommandContext& main, const CommandRequest&) {
    auto screen = std::make_shared<ThirdViewController>();
    screen->view()->setBackgroundColor(platform::ui::Color::clear());
    screen->providesPresentationContextTransitionStyle = true;
    screen->definesPresentationContext = true;
    screen->modalPresentationStyle = platform::ui::ModalPresentationStyle::OverCurrentContext;
    platform::debugLog("the video ad screen is set up");
    main.present(screen, true);
}

void iad(CommandContext& main, const CommandRequest& command) { main.ads().iad(command.field(0)); }

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"admobinterstitial", &admobinterstitial},
        {"interstitialvideo", &interstitialvideo},
        {"iad", &iad},
    };
    return list;
}

}  // namespace tovimar::router::ads
