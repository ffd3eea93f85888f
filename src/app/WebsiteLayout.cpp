/*
 * Computes the geometry of the website views from a command, its payload and the screen's shape:
 * the inset, the website view's frame and the web-map frames. Only currentShape reads the device,
 * so the other functions depend on their arguments alone.
 */
#include "app/WebsiteLayout.h"

#include <algorithm>
#include <utility>

#include "platform/services/Device.h"
#include "platform/ui/Window.h"

namespace tovimar::website {

using platform::ui::Rect;

// boundsFollowRotation is true from system version 8.0 on, and landscape is the device's
// orientation.
ScreenShape currentShape() {
    const Rect bounds = platform::ui::Screen::mainBounds();
    const auto& device = platform::Device::current();
    return {bounds.width(), bounds.height(), platform::isLandscape(device.orientation()),
            device.systemVersionNumber() >= 8.0};
}

// Starts at 45. With the bottom layout it grows to 105 for the bottom bar unless bottomhide is
// set. A websites command whose flag is not "true" gets 160 with bottomhide and an in-house
// banner. Without a title, the title share is taken off: 45, or 105 for authentication. Example:
// authentication without a title outside the bottom layout gives 45 − 105 = −60, clamped to 0.
int websiteInset(WebsiteCommand command, const WebsitePayload& payload, bool bottomLayout, bool inHouseBanner) {
    int inset = 45;
    int withoutTitle = 45;
    switch (command) {
        case WebsiteCommand::Websites:
            if (bottomLayout && payload.flag && *payload.flag != "true")
                inset = !payload.bottomhide ? 105 : (inHouseBanner ? 160 : 45);
            else if (bottomLayout)
                inset = payload.bottomhide ? 45 : 105;
            break;
        case WebsiteCommand::CodePage:
            if (bottomLayout) inset = payload.bottomhide ? 45 : 105;
            break;
        case WebsiteCommand::AuthenticateWebsites:
            if (bottomLayout) inset = 105;
            withoutTitle = 105;
            break;
    }
    if (!payload.title) inset -= withoutTitle;
    return std::max(inset, 0);
}

Rect websiteFrame(WebsiteCommand command, const ScreenShape& screen, bool title, int inset) {
    double w = screen.W, h = screen.H;
    // Older systems report portrait bounds whatever the orientation.
    if (command != WebsiteCommand::AuthenticateWebsites && screen.landscape && !screen.boundsFollowRotation)
        std::swap(w, h);
    // Example: on an older system in landscape, bounds of 320 x 480 and an inset of 45 give
    // Rect(0, 46, 480, 275).
    return Rect(0, title ? 46 : 0, w, h - inset);
}

WebMapFrames webMapFrames(const ScreenShape& screen, int p) {
    const double S = std::min(screen.W, screen.H), L = std::max(screen.W, screen.H);
    // Tall means an inset of exactly 115. The footer then sits relative to the long side L instead
    // of at a fixed y.
    const bool tall = p == 115;
    WebMapFrames f;
    if (screen.landscape) {
        f.map = Rect(0, 47, L, S - p);
        f.header = Rect(0, 48, S, 50);
        if (S == 1024) {
            f.footer = tall ? Rect(0, L - 112, S, 52) : Rect(0, 716, S, 52);
            f.curAddressLabel = Rect(50, 3, 400, 50);
            f.addressLabel = Rect(10, 1, 400, 50);
            f.button = Rect(925, 2, 80, 50);
        } else {
            f.footer = tall ? Rect(0, L - 112, S, 52) : Rect(0, 268, S, 52);
            f.curAddressLabel = Rect(50, 5, 400, 50);
            f.addressLabel = Rect(10, 5, 400, 50);
            f.button = S <= 480 ? Rect(400, 2, 80, 50) : Rect(475, 2, 80, 50);
        }
        return f;
    }
    f.map = Rect(0, 47, S, L - p);
    f.header = Rect(0, 47, S, 50);
    if (L <= 480) {
        f.footer = tall ? Rect(0, L - 112, S, 60) : Rect(0, 420, S, 60);
    } else if (L == 1024) {
        f.footer = tall ? Rect(0, L - 115, L, 60) : Rect(0, L - 57, L, 60);
        f.curAddressLabel = Rect(50, 5, 700, 50);
        f.addressLabel = Rect(10, 5, 700, 50);
        f.button = Rect(710, 3, 50, 50);
    } else {
        f.footer = tall ? Rect(0, L - 123, L, 70) : Rect(0, L - 65, L, 70);
    }
    return f;
}

}  // namespace tovimar::website
