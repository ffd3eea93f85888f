// The website commands. The three that open the website view share one path
// (payload, calendar pause, flags, the previous views closed, inset, frame,
// spinner, load, the view on top); `websitemappage` lays out the web-map view
// with its bands, and `removewebsite` closes both views and repeats its reset
// 2 seconds later.

#include "router/WebsiteCommands.h"

#include <algorithm>

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "router/Payload.h"
#include "router/WebsiteSenderRule.h"

namespace tovimar::router::website {

namespace {

using platform::ui::Rect;

constexpr std::string_view kNoHeader = "$$@@$$";
constexpr std::string_view kBottom = "$$@@@@$$";
constexpr std::string_view kFlag = "@@@@@";

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// `text` up to the first occurrence of any of `ends`.
std::string_view before(std::string_view text, std::initializer_list<std::string_view> ends) {
    std::size_t cut = text.size();
    for (auto end : ends) cut = std::min(cut, text.find(end));
    return text.substr(0, cut);
}

ScreenShape currentShape() {
    const Rect bounds = platform::ui::Screen::mainBounds();
    const auto& device = platform::Device::current();
    return {bounds.width(), bounds.height(), platform::isLandscape(device.orientation()),
            device.systemVersionNumber() >= 8.0};
}

void hideTitleBarAndButtons(MainViewController& main) {
    for (platform::ui::View* v : {static_cast<platform::ui::View*>(main.titlebar.get()),
                                  static_cast<platform::ui::View*>(main.m_pGoBackButton.get()),
                                  static_cast<platform::ui::View*>(main.m_pGoReloadButton.get()),
                                  static_cast<platform::ui::View*>(main.m_pGoForwardButton.get())})
        if (v) v->setHidden(true);
}

void sendWebsiteScreenView() {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Website Screen"));
}

// What step 9 loads, worked out before anything changes: an address that does
// not decode opens nothing.
struct WebsiteLoad {
    std::string text;
    bool html = false;
};

std::optional<WebsiteLoad> loadFor(WebsiteCommand command, const WebsitePayload& payload) {
    switch (command) {
        case WebsiteCommand::Websites:
            if (auto address = websitesAddress(payload, settings::sportsCalendarId())) return WebsiteLoad{*address};
            return std::nullopt;
        case WebsiteCommand::CodePage:
            if (auto content = codePageContent(payload)) return WebsiteLoad{content->text, content->html};
            return std::nullopt;
        case WebsiteCommand::AuthenticateWebsites:
            return WebsiteLoad{payload.addressPart};
    }
    return std::nullopt;
}

// Steps 3 to 10 of opening the website view.
void openWebsiteView(MainViewController& main, WebsiteCommand command, const WebsitePayload& payload,
                     const WebsiteLoad& load, const std::string& afterMarker) {
    const bool otherFlag = command == WebsiteCommand::Websites && payload.flag && *payload.flag != "true";
    if (!otherFlag) hideTitleBarAndButtons(main);
    main.websitePageClicked = false;
    main.isWebsitePageClicked = false;
    main.visitWebsite = 0;
    main.isNavigationNeeded = command == WebsiteCommand::AuthenticateWebsites ||
                              (command == WebsiteCommand::Websites && payload.flag == "true");
    main.titleFlag = payload.title;
    main.bottomhide = payload.bottomhide;

    main.removeWebViewFromWebsite();
    main.loadDataFromXML();
    if (command == WebsiteCommand::AuthenticateWebsites) main.AuthenticateUrl = load.text;

    main.pmodifiedSize = websiteInset(command, payload, main.layout == "bottom", main.brezmontflagparsecheck);
    auto& website = *main.aWebView;
    website.opaque = command != WebsiteCommand::CodePage;
    website.setFrame(websiteFrame(command, currentShape(), payload.title, main.pmodifiedSize));

    if (main.m_pSpinner) main.m_pSpinner->removeFromSuperview();
    main.m_pSpinner = std::make_shared<platform::ui::ActivityIndicatorView>(platform::ui::ActivityIndicatorStyle::Gray);
    main.m_pSpinner->setCenter({website.frame().width() / 2, website.frame().height() / 2});
    if (!load.html) {
        website.addSubview(main.m_pSpinner);
        main.m_pSpinner->startAnimating();
    }

    main.visitWebsite = 0;
    if (command == WebsiteCommand::AuthenticateWebsites) {
        main.authVisitWebsite = 11;
        main.startLoginConnection(holds(afterMarker, "%23")
                                      ? main.AuthenticateUrl
                                      : replaceAll(before(main.AuthenticateUrl, {kFlag}), "%3A", ":"));
    } else if (load.html) {
        // The app's own code page: its commands are the app's while it shows.
        if (main.websiteSenderRule) main.websiteSenderRule->codePageLoaded(website, load.text);
        website.loadHTMLString(load.text);
    } else {
        main.setWebURL(load.text);
    }
    main.view()->addSubview(main.aWebView);
}

void openWebsite(MainViewController& main, const CommandRequest& command, WebsiteCommand kind) {
    auto payload = websitePayload(kind, command.absolute);
    if (!payload) return;
    if (kind != WebsiteCommand::AuthenticateWebsites) sendWebsiteScreenView();
    if (kind == WebsiteCommand::CodePage) {
        platform::UserDefaults::standard().setString("codepage", "codepage");
        platform::NowPlayingInfo nowPlaying;
        nowPlaying.title = " ";
        platform::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(nowPlaying);
    }
    auto load = loadFor(kind, *payload);
    if (!load) {
        platform::debugLog("%s: the address's escapes do not decode; nothing loaded", std::string(command.scheme).c_str());
        return;
    }
    if (kind == WebsiteCommand::AuthenticateWebsites) main.authflag2times = true;

    const std::size_t marker = command.absolute.find("sites:");
    std::string afterMarker =
        marker == std::string_view::npos ? std::string() : std::string(command.absolute.substr(marker + 6));
    // A newer website command replaces a website still waiting for its calendar pause.
    main.websiteCalendarPause = platform::ScopedTimer();
    const bool calendar = kind != WebsiteCommand::AuthenticateWebsites &&
                          holds(payload->addressPart, settings::calendarAddress());
    if (kind != WebsiteCommand::AuthenticateWebsites) main.isCalender = calendar;
    if (!calendar) {
        openWebsiteView(main, kind, *payload, *load, afterMarker);
        return;
    }
    // Calendar pages open 2 seconds later; the main thread goes on meanwhile.
    main.websiteCalendarPause = platform::RunLoop::main().after(
        2.0, [&main, kind, p = *payload, l = *load, afterMarker] { openWebsiteView(main, kind, p, l, afterMarker); });
}

// ---- handlers ----

void websites(MainViewController& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::Websites);
}

void codepage(MainViewController& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::CodePage);
}

void authenticatewebsites(MainViewController& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::AuthenticateWebsites);
}

void authenticatepls(MainViewController& main, const CommandRequest&) {
    using platform::localized;
    main.showLoginAlert(localized("Pls Access"), localized("Enter Username and Password"), localized("Login"),
                        localized("Login  RememberMe"));
}

void websitemappage(MainViewController& main, const CommandRequest& command) {
    const std::string& address = command.field(0);
    // A web map is a web page: other schemes are refused, and nothing changes.
    auto url = platform::Url::parse(address);
    if (!url || !isWebAddress(*url)) {
        platform::debugLog("websitemappage: the map address is not a web address; nothing shown");
        return;
    }
    hideTitleBarAndButtons(main);
    if (main.m_pSpinner) main.m_pSpinner->stopAnimating();
    main.loadDataFromXML();
    main.sourceLat = command.field(2);
    main.sourceLong = command.field(3);
    main.destLat = command.field(4);
    main.destLong = command.field(5);
    main.pmodifiedSize = main.layout == "bottom" ? 115 : 57;

    auto& map = *main.websiteMapView;
    map.clearDelegate();
    map.setBackgroundColor(platform::ui::Color::clear());
    map.opaque = true;
    const WebMapFrames frames = webMapFrames(currentShape(), main.pmodifiedSize);
    map.setFrame(frames.map);
    main.mapHeaderView->setFrame(frames.header);
    main.mapFooterView->setFrame(frames.footer);
    if (frames.curAddressLabel) {
        main.mapCurAddressLabel->setFrame(*frames.curAddressLabel);
        main.mapAddressLabel->setFrame(*frames.addressLabel);
        main.mapButton->setFrame(*frames.button);
        main.mapCurAddressLabel->textAlignment = platform::ui::TextAlignment::Left;
        main.mapAddressLabel->textAlignment = platform::ui::TextAlignment::Left;
    }
    main.mapHeaderView->setBackgroundColor(platform::ui::Color::white());
    main.mapFooterView->setBackgroundColor(platform::ui::Color::white());
    map.scalesPageToFit = false;
    map.opaque = false;
    map.loadRequest(platform::ui::URLRequest::withUrl(*url));
    main.view()->addSubview(main.websiteMapView);
}

void resetAfterRemoval(MainViewController& main) {
    if (main.mapFooterView) main.mapFooterView->setHidden(true);
    if (main.mapHeaderView) main.mapHeaderView->setHidden(true);
    main.isWebsitePageClicked = false;
    main.visitWebsite = 0;
    main.isCalender = false;
    main.authVisitWebsite = 1;
}

void removewebsite(MainViewController& main, const CommandRequest&) {
    // A website still waiting for its calendar pause does not open after this.
    main.websiteCalendarPause = platform::ScopedTimer();
    hideTitleBarAndButtons(main);
    main.websitePageClicked = false;
    main.isNavigationNeeded = false;
    resetAfterRemoval(main);
    main.removeWebView();
    main.websiteCommandTimers.add(platform::RunLoop::main().after(2.0, [&main] { resetAfterRemoval(main); }));
}

constexpr NamedHandler kHandlers[] = {
    {"authenticatepls", &authenticatepls},
    {"removewebsite", &removewebsite},
    {"websites", &websites},
    {"codepage", &codepage},
    {"websitemappage", &websitemappage},
    {"authenticatewebsites", &authenticatewebsites},
};

}  // namespace

std::span<const NamedHandler> handlers() { return kHandlers; }

// ---- payload forms ----

std::optional<WebsitePayload> websitePayload(WebsiteCommand command, std::string_view absolute) {
    const std::string_view marker = command == WebsiteCommand::CodePage ? "epage:" : "sites:";
    auto part = markerPayload(absolute, marker);
    if (!part) return std::nullopt;
    WebsitePayload p;
    const std::size_t noHeader = absolute.find(kNoHeader);
    p.title = noHeader == std::string_view::npos;
    if (command == WebsiteCommand::AuthenticateWebsites) {
        if (!p.title) {
            p.bottomhide = holds(absolute.substr(noHeader + kNoHeader.size()), kBottom);
            p.addressPart = before(*part, {kNoHeader});
        } else {
            p.bottomhide = holds(absolute, kFlag);
            p.addressPart = before(*part, {kFlag});
        }
        return p;
    }
    p.bottomhide = p.title ? holds(absolute, kBottom) : holds(absolute.substr(noHeader + kNoHeader.size()), kBottom);
    std::string_view address = before(*part, {kNoHeader, kBottom});
    if (command == WebsiteCommand::Websites) {
        if (auto at = address.find(kFlag); at != std::string_view::npos) {
            p.flag = std::string(address.substr(at + kFlag.size()));
            address = address.substr(0, at);
        }
    }
    p.addressPart = address;
    return p;
}

std::optional<std::string> websitesAddress(const WebsitePayload& payload, const std::string& sportsCalendarId) {
    const std::string& address = payload.addressPart;
    if (payload.flag == "true") return hashDecoded(address);
    if (payload.flag) return decodedUtf8(hashDecoded(address));
    if (holds(address, "%23") && !sportsCalendarId.empty() && holds(address, sportsCalendarId))
        return decodedUtf8(hashDecoded(address));
    auto decoded = decodedUtf8(address);
    if (decoded && holds(*decoded, "ä")) return platform::percentEscapeUrl(*decoded);
    return decoded;
}

std::optional<CodePageContent> codePageContent(const WebsitePayload& payload) {
    const std::string& part = payload.addressPart;
    if (holds(part, "isfromService")) {
        auto html = decodedUtf8(part);
        if (!html) return std::nullopt;
        return CodePageContent{true, replaceAll(*html, "\n", "<br/>")};
    }
    auto address = decodedUtf8(hashDecoded(part));
    if (!address) return std::nullopt;
    return CodePageContent{false, *address};
}

// ---- insets and frames ----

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
    return Rect(0, title ? 46 : 0, w, h - inset);
}

WebMapFrames webMapFrames(const ScreenShape& screen, int p) {
    const double S = std::min(screen.W, screen.H), L = std::max(screen.W, screen.H);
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

}  // namespace tovimar::router::website
