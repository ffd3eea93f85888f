#pragma once
// Handlers of the website commands, which put outside sites, code pages and web
// maps into the main screen's website views and close them again:
// `authenticatepls`, `removewebsite`, `websites`, `codepage`, `websitemappage`,
// `authenticatewebsites`. The payload forms are pure functions, so each rule
// can be checked on its own; the website views role lays the views out.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/WebsiteLayout.h"
#include "router/CommandTable.h"

namespace tovimar::router::website {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// The kind and payload forms of a website command, the insets and the frames
// are the website views' (app/WebsiteLayout.h).
using tovimar::website::ScreenShape;
using tovimar::website::WebMapFrames;
using tovimar::website::WebsiteCommand;
using tovimar::website::WebsitePayload;
using tovimar::website::webMapFrames;
using tovimar::website::websiteFrame;
using tovimar::website::websiteInset;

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

}  // namespace tovimar::router::website
