#pragma once
// The geometry of the website views: what a website command asks for (its
// kind and payload forms), the points by which the website view is shorter
// than the screen, and the frames of the website view and of the web-map view
// with its bands. Pure functions, so each rule can be checked on its own.

#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace tovimar::website {

enum class WebsiteCommand { Websites, CodePage, AuthenticateWebsites };

// What a `websites`, `codepage` or `authenticatewebsites` URL asks for.
struct WebsitePayload {
    bool title = true;         // false: the view covers the screen from the top ("$$@@$$")
    bool bottomhide = false;   // the view also covers the bottom bar of the "bottom" layout
    std::string addressPart;   // between the marker and the first of the other markers
    // `websites` only: the text after "@@@@@" in the address part (the address
    // part then ends before it); none without "@@@@@".
    std::optional<std::string> flag;
};

// What the website view loads: an address, or the HTML of a code page.
struct WebsiteLoad {
    std::string text;
    bool html = false;
};

// The points by which the website view is shorter than the screen. Never below
// 0: no view runs past the screen's bottom.
int websiteInset(WebsiteCommand command, const WebsitePayload& payload, bool bottomLayout, bool inHouseBanner);

// The website view's frame on a W x H screen.
struct ScreenShape {
    double W = 0, H = 0;
    bool landscape = false;            // the device's orientation
    bool boundsFollowRotation = true;  // systems from 8.0 on
};
platform::ui::Rect websiteFrame(WebsiteCommand command, const ScreenShape& screen, bool title, int inset);

// The web-map view, its header and footer, the two labels and the button.
struct WebMapFrames {
    platform::ui::Rect map, header, footer;
    // Not placed in portrait on screens other than 1024 points long.
    std::optional<platform::ui::Rect> curAddressLabel, addressLabel, button;
};
WebMapFrames webMapFrames(const ScreenShape& screen, int inset);

// The screen's shape now: the main screen's bounds, the device's orientation,
// and whether the bounds follow rotation.
ScreenShape currentShape();

}  // namespace tovimar::website
