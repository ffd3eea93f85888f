// The website commands. The three that open the website view work out the
// payload and what to load, and hand both to the website views role, which
// opens the view (after the calendar pause for calendar pages);
// `websitemappage` keeps the map's points and has the role show the web map,
// and `removewebsite` has it close both views.

#include "router/WebsiteCommands.h"

#include <algorithm>

#include "app/WebsiteLogin.h"
#include "app/WebsiteViews.h"
#include "common/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/text/Localization.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router::website {

namespace {

using tovimar::website::WebsiteLoad;

// Its presence anywhere in the URL sets title to false.
constexpr std::string_view kNoHeader = "$$@@$$";
// Sets bottomhide. When kNoHeader is present, this marker is looked for only after kNoHeader.
constexpr std::string_view kBottom = "$$@@@@$$";
// Ends the address and, for websites, starts the flag text. For authenticatewebsites without
// kNoHeader, it also sets bottomhide.
constexpr std::string_view kFlag = "@@@@@";

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// `text` up to the first occurrence of any of `ends`.
std::string_view before(std::string_view text, std::initializer_list<std::string_view> ends) {
    // A missing end gives npos, which min ignores because npos exceeds any size. For example,
    // "abc$$@@$$x" with kNoHeader gives "abc", and a text with none of the ends comes back whole.
    std::size_t cut = text.size();
    for (auto end : ends) cut = std::min(cut, text.find(end));
    return text.substr(0, cut);
}

void sendWebsiteScreenView() {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Website Screen"));
}

std::optional<WebsiteLoad> loadFor(WebsiteCommand command, const WebsitePayload& payload) {
    // Websites and CodePage give none when their escapes fail to decode. AuthenticateWebsites
    // loads the address part as it stands.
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

// The payload and load of a website command, worked out before anything
// changes (an address that does not decode opens nothing), for the website
// views to open.
void openWebsite(CommandContext& main, const CommandRequest& command, WebsiteCommand kind) {
    auto payload = websitePayload(kind, command.absolute);
    // Without the command's marker nothing happens at all, not even the screen view.
    if (!payload) return;
    if (kind != WebsiteCommand::AuthenticateWebsites) sendWebsiteScreenView();
    // The defaults key and the blank now-playing title are set before decoding, so they are set
    // even when the load then fails.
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
    WebsiteOpening opening;
    opening.command = kind;
    opening.payload = *payload;
    opening.load = *load;
    // Only a websites or codepage address containing the calendar address gets the calendar pause.
    opening.calendar = kind != WebsiteCommand::AuthenticateWebsites &&
                       holds(payload->addressPart, settings::calendarAddress());
    if (kind == WebsiteCommand::AuthenticateWebsites) {
        // The 6 is the length of "sites:". With an encoded "#" after it, the login URL is the
        // whole load text. Otherwise it is the text before the flag marker with encoded colons
        // restored, so "a%3Ab@@@@@c" gives "a:b".
        const std::size_t marker = command.absolute.find("sites:");
        std::string afterMarker =
            marker == std::string_view::npos ? std::string() : std::string(command.absolute.substr(marker + 6));
        opening.loginUrl =
            holds(afterMarker, "%23") ? load->text : replaceAll(before(load->text, {kFlag}), "%3A", ":");
    }
    // The app's own code page: its commands are the app's while it shows.
    opening.beforeHtml = [later = main.later(), html = load->text](platform::ui::WebView& site) {
        // The screen is held weakly; once the page loads, the HTML text goes to the router state.
        if (auto screen = later.lock()) screen->state().codePageLoaded(site, html);
    };
    main.website().openWebsite(opening);
}

// ---- handlers ----

void websites(CommandContext& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::Websites);
}

void codepage(CommandContext& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::CodePage);
}

void authenticatewebsites(CommandContext& main, const CommandRequest& command) {
    openWebsite(main, command, WebsiteCommand::AuthenticateWebsites);
}

void authenticatepls(CommandContext& main, const CommandRequest&) {
    using platform::localized;
    main.login().showLoginAlert(localized("Pls Access"), localized("Enter Username and Password"), localized("Login"),
                                localized("Login  RememberMe"));
}

void websitemappage(CommandContext& main, const CommandRequest& command) {
    const std::string& address = command.field(0);
    // A web map is a web page: other schemes are refused, and nothing changes.
    auto url = platform::Url::parse(address);
    if (!url || !url->isWebUrl()) {
        platform::debugLog("websitemappage: the map address is not a web address; nothing shown");
        return;
    }
    // All the parsed fields are kept, not only the address in field 0, and only after the address
    // passed the check.
    main.state().keepRoute(command.parsed.fields);
    main.website().showWebMap(*url);
}

void removewebsite(CommandContext& main, const CommandRequest&) { main.website().removeWebsite(); }

// A static table, so the span that handlers() returns stays valid for the whole run.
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
    // A URL without the command's marker yields none.
    const std::string_view marker = command == WebsiteCommand::CodePage ? "epage:" : "sites:";
    auto part = markerPayload(absolute, marker);
    if (!part) return std::nullopt;
    WebsitePayload p;
    const std::size_t noHeader = absolute.find(kNoHeader);
    // title is true only when kNoHeader is absent from the whole URL, not only from the part.
    p.title = noHeader == std::string_view::npos;
    if (command == WebsiteCommand::AuthenticateWebsites) {
        // For authenticatewebsites, kBottom counts only after kNoHeader. Without kNoHeader, the
        // flag marker itself sets bottomhide. No flag text is kept in either case.
        if (!p.title) {
            p.bottomhide = holds(absolute.substr(noHeader + kNoHeader.size()), kBottom);
            p.addressPart = before(*part, {kNoHeader});
        } else {
            p.bottomhide = holds(absolute, kFlag);
            p.addressPart = before(*part, {kFlag});
        }
        return p;
    }
    // Example: a part "a$$@@$$b$$@@@@$$" gives title false, bottomhide true and the address part
    // "a".
    p.bottomhide = p.title ? holds(absolute, kBottom) : holds(absolute.substr(noHeader + kNoHeader.size()), kBottom);
    std::string_view address = before(*part, {kNoHeader, kBottom});
    if (command == WebsiteCommand::Websites) {
        // Only websites splits off a flag: "addr@@@@@true" gives the address "addr" and the flag
        // "true".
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
    // A "true" flag stops after hashDecoded. Any other flag text is also UTF-8 decoded. Without a
    // flag, an address holding both an encoded "#" and the sports calendar id gets both steps; any
    // other address is only UTF-8 decoded.
    if (payload.flag == "true") return hashDecoded(address);
    if (payload.flag) return decodedUtf8(hashDecoded(address));
    // The emptiness check matters because holds would find an empty id inside every address.
    if (holds(address, "%23") && !sportsCalendarId.empty() && holds(address, sportsCalendarId))
        return decodedUtf8(hashDecoded(address));
    auto decoded = decodedUtf8(address);
    // A decoded address containing "ä" is percent-escaped again before it is loaded.
    if (decoded && holds(*decoded, "ä")) return platform::percentEscapeUrl(*decoded);
    return decoded;
}

std::optional<CodePageContent> codePageContent(const WebsitePayload& payload) {
    const std::string& part = payload.addressPart;
    // A part containing "isfromService" is treated as HTML and decoded, with each newline turned
    // into <br/>. Any other part is an address.
    if (holds(part, "isfromService")) {
        auto html = decodedUtf8(part);
        if (!html) return std::nullopt;
        return CodePageContent{true, replaceAll(*html, "\n", "<br/>")};
    }
    auto address = decodedUtf8(hashDecoded(part));
    if (!address) return std::nullopt;
    return CodePageContent{false, *address};
}

}  // namespace tovimar::router::website
