// The main screen's layout when the device turns: fixed tables for the title
// bar and its buttons, the website view, the web-map view with its header,
// footer, labels and button, the spinner and the splash animation, chosen by
// the device orientation (not the interface orientation passed in), with a
// table of its own for the hardware platform "iPad2,5". The splash image and
// branding are placed again whenever the supported orientations are asked for.

#include <algorithm>

#include "app/MainViewController.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/Image.h"

namespace tovimar {

namespace {

using platform::ui::Rect;
using platform::ui::TextAlignment;

// The five frames of the web-map layout, built together for each size class so every branch below
// sets the header, footer, both address labels and the button at once.
struct MapFrames {
    Rect header, footer, curAddress, address, button;
};

}  // namespace

// Returns true for any orientation, so the argument plays no part in the answer.
bool MainViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation) const {
    placeSplash();
    return true;
}

// Needs a loaded view and a splash, else does nothing. Branding and spinner go to the root view's
// centre. The image is chosen by device kind, then by the screen's longer side L: 480, 568 and 667
// have their own images, and any other length takes the 736h one. The frame swaps sides with the
// status bar: S 320 and L 568 give Rect(0, 0, 568, 320) in landscape and Rect(0, 0, 320, 568) in
// portrait.
void MainViewController::placeSplash() const {
    auto* root = viewIfLoaded();
    if (!root || !splash) return;
    Rect frame = root->frame();
    platform::ui::Point centre{frame.width() / 2, frame.height() / 2};
    for (const auto& image : {addBrandingImage, addsecondBrandingImage})
        if (image) image->setCenter(centre);
    if (m_pSpinner) m_pSpinner->setCenter(centre);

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
    splash->setImage(platform::ui::Image::named(name));
    splash->setFrame(landscape ? Rect(0, 0, L, S) : Rect(0, 0, S, L));
}

// Works from the bounds of the old orientation, so H is the new width: bounds of 320 by 568 put
// the landscape spinner at (284, 160). p is pmodifiedSize, stored by the default navigation path;
// y is 46 with the title flag and 0 without.
void MainViewController::willRotateToInterfaceOrientation(platform::Orientation, double) {
    auto* root = viewIfLoaded();
    if (!root || !titlebar) return;
    // The bounds still describe the orientation the device is leaving: the new
    // layout takes H as its width and W as its height.
    const Rect bounds = root->bounds();
    const double W = bounds.width(), H = bounds.height();
    const bool landscape = platform::isLandscape(platform::Device::current().orientation());
    const double p = pmodifiedSize;
    const double y = titleFlag ? 46 : 0;

    // This platform gets fixed sizes instead of the bounds and returns before the map, spinner,
    // splash animation and banner are touched. Its bar test reads websitePageClicked in landscape
    // but isWebsitePageClicked in portrait.
    if (platform() == "iPad2,5") {
        const bool barShown = isNavigationNeeded && (landscape ? websitePageClicked : isWebsitePageClicked);
        const double y2 = y + (barShown ? 30 : 0);
        if (landscape) {
            titlebar->setFrame(Rect(0, y, 1030, 40));
            m_pGoForwardButton->setFrame(Rect(985, y, 35, 30));
            m_pGoBackButton->setFrame(Rect(950, y, 35, 30));
            aWebView->setFrame(Rect(0, y2, 1030, 770 - p));
        } else {
            titlebar->setFrame(Rect(0, y, 770, 40));
            m_pGoForwardButton->setFrame(Rect(730, y, 35, 30));
            m_pGoBackButton->setFrame(Rect(695, y, 35, 30));
            aWebView->setFrame(Rect(0, y2, 770, 1030 - p));
        }
        return;
    }

    // Elsewhere only websitePageClicked counts: title flag set and bar shown give y2 = 46 + 30 =
    // 76.
    const double y2 = y + (isNavigationNeeded && websitePageClicked ? 30 : 0);
    if (landscape) {
        titlebar->setFrame(Rect(0, y, H, 40));
        if (H <= 480) {
            m_pGoForwardButton->setFrame(Rect(445, y, 35, 30));
            m_pGoBackButton->setFrame(Rect(410, y, 35, 30));
        } else {
            m_pGoForwardButton->setFrame(Rect(533, y, 35, 30));
            m_pGoBackButton->setFrame(Rect(498, y, 35, 30));
        }

        websiteMapView->setFrame(Rect(0, 46, H, W - p));
        mapCurAddressLabel->textAlignment = TextAlignment::Left;
        mapAddressLabel->textAlignment = TextAlignment::Left;
        const Rect header(0, 47, H, 50), footer(0, W - p + 3, H, 52);
        // Three landscape size classes by new width: 480 or less, exactly 1024 with wider labels
        // and the button far right, and any other width.
        MapFrames map = H <= 480    ? MapFrames{header, footer, Rect(50, 5, 400, 50), Rect(10, 5, 400, 50),
                                             Rect(400, 2, 80, 50)}
                        : H == 1024 ? MapFrames{header, footer, Rect(50, 3, 500, 50), Rect(10, 1, 500, 50),
                                                Rect(935, 2, 80, 50)}
                                    : MapFrames{header, footer, Rect(50, 5, 400, 50), Rect(10, 5, 400, 50),
                                                Rect(482, 2, 80, 50)};
        mapHeaderView->setFrame(map.header);
        mapFooterView->setFrame(map.footer);
        mapCurAddressLabel->setFrame(map.curAddress);
        mapAddressLabel->setFrame(map.address);
        mapButton->setFrame(map.button);

        // Past 568 the back and forward buttons are placed again as 35-point squares at the right
        // edge, y 46, replacing the frames set above.
        if (H > 568) {
            animatedImageView->setCenter({512, 384});
            m_pGoForwardButton->setFrame(Rect(H - 35, 46, 35, 35));
            m_pGoBackButton->setFrame(Rect(H - 70, 46, 35, 35));
        } else {
            animatedImageView->setCenter({284, 160});
        }
        if (m_pSpinner) m_pSpinner->setCenter({H / 2, W / 2});
        aWebView->setFrame(Rect(0, y2, H, W - p));
        if (_adBannerView) adBannerContentSize = "landscape";
        return;
    }

    // Portrait places the reload button and keeps back and forward at the right edge for any
    // width: H 320 puts back at x 250 and forward at x 285.
    titlebar->setFrame(Rect(0, y, H, 40));
    m_pGoReloadButton->setFrame(Rect(0, y, 35, 30));
    m_pGoForwardButton->setFrame(Rect(H - 35, y, 35, 35));
    m_pGoBackButton->setFrame(Rect(H - 70, y, 35, 35));
    if (m_pSpinner) m_pSpinner->setCenter({H / 2, W / 2});
    animatedImageView->setCenter(root->center());
    aWebView->setFrame(Rect(0, y2, H, W - p));
    if (_adBannerView) adBannerContentSize = "portrait";

    websiteMapView->setFrame(Rect(0, 46, H, W - p));
    mapCurAddressLabel->textAlignment = TextAlignment::Center;
    mapAddressLabel->textAlignment = TextAlignment::Center;
    // Portrait size classes go by old height W. Up to 480 and the other sizes differ only in the
    // header's y (46 against 57). Exactly 1024 has wide left-aligned labels, overriding the
    // centring set just above.
    MapFrames map;
    if (W <= 480) {
        map = {Rect(0, 46, H, 50), Rect(0, W - p - 8, W, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50),
               Rect(237, 10, 80, 50)};
    } else if (W == 1024) {
        map = {Rect(0, 57, H, 50), Rect(0, W - p, W, 60), Rect(50, 5, 700, 50), Rect(10, 5, 700, 50),
               Rect(710, 3, 50, 50)};
        mapCurAddressLabel->textAlignment = TextAlignment::Left;
        mapAddressLabel->textAlignment = TextAlignment::Left;
    } else {
        map = {Rect(0, 57, H, 50), Rect(0, W - p - 8, W, 70), Rect(60, 0, 220, 50), Rect(5, 5, 240, 50),
               Rect(237, 10, 80, 50)};
    }
    mapHeaderView->setFrame(map.header);
    mapFooterView->setFrame(map.footer);
    mapCurAddressLabel->setFrame(map.curAddress);
    mapAddressLabel->setFrame(map.address);
    mapButton->setFrame(map.button);
}

// After the turn only fixupAdView runs, given the orientation being left.
void MainViewController::didRotateFromInterfaceOrientation(platform::Orientation from) { fixupAdView(from); }

}  // namespace tovimar
