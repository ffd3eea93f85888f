#pragma once
// Handlers of the website commands, which put outside sites, code pages and web
// maps into the main screen's website views and close them again:
// `authenticatepls`, `removewebsite`, `websites`, `codepage`, `websitemappage`,
// `authenticatewebsites`. The payload forms, the insets and the frames are
// pure functions, so each rule can be checked on its own.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "router/CommandTable.h"

namespace tovimar::router::website {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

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

// The payload forms of `absolute` (the command URL's whole text); no value when
// it lacks the command's marker ("sites:" or "epage:").
std::optional<WebsitePayload> websitePayload(WebsiteCommand command, std::string_view absolute);

// How the address part of `websites` becomes the address handed to the website
// view; no value when its escapes do not decode (nothing is loaded then).
std::optional<std::string> websitesAddress(const WebsitePayload& payload, const std::string& sportsCalendarId);
// `codepage`: the HTML shown (when the address part holds "isfromService") or
// the address loaded; no value when the escapes do not decode.
struct CodePageContent {
    bool html = false;
    std::string text;
};
std::optional<CodePageContent> codePageContent(const WebsitePayload& payload);

// The points by which the website view is shorter than the screen. Never below
// 0: no view runs past the screen's bottom.
int websiteInset(WebsiteCommand command, const WebsitePayload& payload, bool bottomLayout, bool inHouseBanner);

// The website view's frame on a W x H screen.
struct ScreenShape {
    double W = 0, H = 0;
    bool landscape = false;       // the device's orientation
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

}  // namespace tovimar::router::website
