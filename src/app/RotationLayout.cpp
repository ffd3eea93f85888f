/*
 * Places the main screen's views from fixed frame tables when the interface turns. It also places
 * the splash image, branding and spinner again whenever the autorotation question is asked. Both
 * methods read the views and website state through the screen held in `screen_`, and write only
 * frames, centres, images, text alignment and the ad banner size. The rotation picks one of three
 * branches: the platform "iPad2,5", landscape or portrait. The last two also place the web-map
 * view through placeMapViews.
 */
#include "app/RotationLayout.h"

#include <algorithm>

#include "ads/MainScreenAds.h"
#include "app/MainViewController.h"
#include "app/WebsiteViews.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

using platform::ui::Rect;
using platform::ui::TextAlignment;

// The frames of the web-map view's five parts, filled in per screen size by the caller.
struct MapFrames {
    Rect header, footer, curAddress, address, button;
};

// Sets all five frames together, so no branch of the rotation layout can leave one part at its old
// frame.
void placeMapViews(const MainViewController& s, const MapFrames& map) {
    s.website().mapHeaderView()->setFrame(map.header);
    s.website().mapFooterView()->setFrame(map.footer);
    s.website().mapCurAddressLabel()->setFrame(map.curAddress);
    s.website().mapAddressLabel()->setFrame(map.address);
    s.website().mapButton()->setFrame(map.button);
}

}  // namespace

// The orientation asked about is ignored and every one is accepted; placing the splash is a side
// effect of being asked.
bool RotationLayout::shouldAutorotateToInterfaceOrientation(platform::Orientation) const {
    placeSplash();
    return true;
}

void RotationLayout::placeSplash() const {
    const auto& s = screen_;
    auto* root = s.viewIfLoaded();
    if (!root || !s.splash()) return;
    Rect frame = root->frame();
    platform::ui::Point centre{frame.width() / 2, frame.height() / 2};
    for (const auto& image : {s.addBrandingImage(), s.addsecondBrandingImage()})
        if (image) image->setCenter(centre);
    if (s.m_pSpinner()) s.m_pSpinner()->setCenter(centre);

    Rect screen = platform::ui::Screen::mainBounds();
    const double S = std::min(screen.width(), screen.height()), L = std::max(screen.width(), screen.height());
    const bool landscape = platform::isLandscape(platform::ui::Application::shared().statusBarOrientation());
    std::string name;
    if (platform::Device::current().isPad()) {
        name = landscape ? "Default-Landscape~ipad.png" : "Default-Portrait~ipad.png";
    } else if (L == 480) {
        name = landscape ? "Default-Landscape.png" : "Default.png";
    } else if (L == 568) {
        name = landscape ? "Default-568h-Landscape@2x.png" : "Default-568h@2x.png";
    } else if (L == 667) {
        name = landscape ? "Default-667h-Landscape@2x.png" : "Default-667h@2x.png";
    } else {
        name = landscape ? "Default-736h-Landscape@3x.png" : "Default-736h@3x.png";
    }
    s.splash()->setImage(platform::ui::Image::named(name));
    s.splash()->setFrame(landscape ? Rect(0, 0, L, S) : Rect(0, 0, S, L));
}

// Runs while the root view still has its old bounds. Nothing is placed until the view is loaded
// and the title bar exists, and the duration is not used.
void RotationLayout::willRotateToInterfaceOrientation(platform::Orientation to, double) const {
    auto& s = screen_;
    auto* root = s.viewIfLoaded();
    if (!root || !s.website().titlebar()) return;
    // The bounds still describe the orientation the device is leaving: the new
    // layout takes H as its width and W as its height.
    const Rect bounds = root->bounds();
    const double W = bounds.width(), H = bounds.height();
    // Laid out for the orientation turned to: the device's, or one the device
    // did not make (the interface turning for a portrait-only screen coming in
    // front, or back to the device when it goes). A device lying flat, or of an
    // unknown orientation, is laid out as portrait.
    const bool flat = platform::ui::orientationMask(platform::Device::current().orientation()) == 0;
    const bool landscape = !flat && platform::isLandscape(to);
    // p, the modified size from the website state, is taken off every height below. y moves the
    // title bar and buttons down 46 points when the title flag is set.
    const double p = s.website().state().pmodifiedSize;
    const double y = s.website().state().titleFlag ? 46 : 0;

    // The platform "iPad2,5" gets fixed 1030 x 770 frames whatever the bounds. It returns before
    // the map, spinner, animation and ad banner are touched.
    if (s.platform() == "iPad2,5") {
        // In landscape this reads websitePageClicked and in portrait isWebsitePageClicked, two
        // different state flags. When the bar row shows, the web view starts 30 points lower.
        const bool barShown = s.website().state().isNavigationNeeded && (landscape ? s.website().state().websitePageClicked : s.website().state().isWebsitePageClicked);
        const double y2 = y + (barShown ? 30 : 0);
        if (landscape) {
            s.website().titlebar()->setFrame(Rect(0, y, 1030, 40));
            s.website().m_pGoForwardButton()->setFrame(Rect(985, y, 35, 30));
            s.website().m_pGoBackButton()->setFrame(Rect(950, y, 35, 30));
            s.website().aWebView()->setFrame(Rect(0, y2, 1030, 770 - p));
        } else {
            s.website().titlebar()->setFrame(Rect(0, y, 770, 40));
            s.website().m_pGoForwardButton()->setFrame(Rect(730, y, 35, 30));
            s.website().m_pGoBackButton()->setFrame(Rect(695, y, 35, 30));
            s.website().aWebView()->setFrame(Rect(0, y2, 770, 1030 - p));
        }
        return;
    }

    const double y2 = y + (s.website().state().isNavigationNeeded && s.website().state().websitePageClicked ? 30 : 0);
    if (landscape) {
        s.website().titlebar()->setFrame(Rect(0, y, H, 40));
        // For widths above 568 the placement further down, at H − 35 and H − 70, replaces this
        // one. The 533/498 pair therefore holds only for widths above 480 up to 568 (568 − 35 =
        // 533).
        if (H <= 480) {
            s.website().m_pGoForwardButton()->setFrame(Rect(445, y, 35, 30));
            s.website().m_pGoBackButton()->setFrame(Rect(410, y, 35, 30));
        } else {
            s.website().m_pGoForwardButton()->setFrame(Rect(533, y, 35, 30));
            s.website().m_pGoBackButton()->setFrame(Rect(498, y, 35, 30));
        }

        s.website().websiteMapView()->setFrame(Rect(0, 46, H, W - p));
        s.website().mapCurAddressLabel()->textAlignment = TextAlignment::Left;
        s.website().mapAddressLabel()->textAlignment = TextAlignment::Left;
        // The footer starts 3 points below the map's bottom edge, W − p. Example: W 320 and p 45
        // put it at y 278.
        const Rect header(0, 47, H, 50), footer(0, W - p + 3, H, 52);
        // The three cases are widths up to 480, exactly 1024, and everything else. They differ in
        // label widths and the button's x, for example 935 on a 1024-wide screen.
        MapFrames map =
            H <= 480    ? MapFrames{header, footer, Rect(50, 5, 400, 50), Rect(10, 5, 400, 50), Rect(400, 2, 80, 50)}
            : H == 1024 ? MapFrames{header, footer, Rect(50, 3, 500, 50), Rect(10, 1, 500, 50), Rect(935, 2, 80, 50)}
                        : MapFrames{header, footer, Rect(50, 5, 400, 50), Rect(10, 5, 400, 50), Rect(482, 2, 80, 50)};
        placeMapViews(s, map);

        if (H > 568) {
            s.animatedImageView()->setCenter({512, 384});
            s.website().m_pGoForwardButton()->setFrame(Rect(H - 35, 46, 35, 35));
            s.website().m_pGoBackButton()->setFrame(Rect(H - 70, 46, 35, 35));
        } else {
            s.animatedImageView()->setCenter({284, 160});
        }
        if (s.m_pSpinner()) s.m_pSpinner()->setCenter({H / 2, W / 2});
        s.website().aWebView()->setFrame(Rect(0, y2, H, W - p));
        s.ads().setAdBannerContentSize("landscape");
        return;
    }

    // In portrait, H (the old height) becomes the new width, so the buttons sit against the right
    // edge and the reload button at the left.
    s.website().titlebar()->setFrame(Rect(0, y, H, 40));
    s.website().m_pGoReloadButton()->setFrame(Rect(0, y, 35, 30));
    s.website().m_pGoForwardButton()->setFrame(Rect(H - 35, y, 35, 35));
    s.website().m_pGoBackButton()->setFrame(Rect(H - 70, y, 35, 35));
    if (s.m_pSpinner()) s.m_pSpinner()->setCenter({H / 2, W / 2});
    s.animatedImageView()->setCenter(root->center());
    s.website().aWebView()->setFrame(Rect(0, y2, H, W - p));
    s.ads().setAdBannerContentSize("portrait");

    s.website().websiteMapView()->setFrame(Rect(0, 46, H, W - p));
    s.website().mapCurAddressLabel()->textAlignment = TextAlignment::Center;
    s.website().mapAddressLabel()->textAlignment = TextAlignment::Center;
    MapFrames map;
    // W is the new height here. The first and last cases differ only in the header's y, 46 against
    // 57.
    if (W <= 480) {
        map = {Rect(0, 46, H, 50), Rect(0, W - p - 8, W, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50),
               Rect(237, 10, 80, 50)};
    } else if (W == 1024) {
        map = {Rect(0, 57, H, 50), Rect(0, W - p, W, 60), Rect(50, 5, 700, 50), Rect(10, 5, 700, 50),
               Rect(710, 3, 50, 50)};
        s.website().mapCurAddressLabel()->textAlignment = TextAlignment::Left;
        s.website().mapAddressLabel()->textAlignment = TextAlignment::Left;
    } else {
        map = {Rect(0, 57, H, 50), Rect(0, W - p - 8, W, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50),
               Rect(237, 10, 80, 50)};
    }
    placeMapViews(s, map);
}

}  // namespace tovimar
