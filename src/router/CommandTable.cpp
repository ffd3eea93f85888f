/*
 * Holds the router's fixed table of URL commands and turns a URL into a command's parsed fields.
 * Each row pairs its schemes with where the payload comes from, the marker before it, the
 * separator that splits it, the least field count and an optional shape rule. findCommand picks
 * the first row that lists a scheme; parseCommand then takes the payload, splits it, and checks
 * the count and the rule, giving no value on any failure. The table is built on the first call to
 * rows and kept, so the pointers and spans handed out stay valid.
 */
#include "router/CommandTable.h"

#include "platform/ui/MailComposer.h"
#include "router/Payload.h"

namespace tovimar::router {

namespace {

using A = CommandArea;
using S = PayloadSource;
using B = Brings;

// ---- shape rules beyond the least field count ----

// The feed list: field 0, decoded, holds the feed address and the title apart by "###".
bool feedAddressAndTitle(const ParsedCommand& p) {
    // A field that does not decode fails the rule rather than throwing. parseCommand checks the
    // least field count before the rule, and row 13 needs one field, so at(0) always has an
    // element here. Example: a field 0 that decodes to "a###b" gives two parts and passes, while
    // "a" gives one part and is refused.
    auto decoded = decodedUtf8(p.fields.at(0));
    return decoded && splitKeepingEmpty(*decoded, "###").size() >= 2;
}

// The video list takes 1, 3, 4, or 6 and more fields.
bool videoListShape(const ParsedCommand& p) {
    // Two and five fields are the only counts refused: 1 passes, 2 fails, 3 and 4 pass, 5 fails,
    // and 6 or more pass.
    std::size_t n = p.fields.size();
    return n == 1 || n == 3 || n == 4 || n >= 6;
}

// Five fields, unless the device cannot send mail (the command then only tells the user so).
bool mailFieldsWhenMailCanBeSent(const ParsedCommand& p) {
    // The count matters only when mail can be sent. Example: 3 fields pass when canSendMail is
    // false and are refused when it is true.
    return p.fields.size() >= 5 || !platform::ui::MailComposer::canSendMail();
}

// Map pages and directions: field 0 is a query that holds "q=".
bool queryInFirstField(const ParsedCommand& p) { return p.fields.at(0).find("q=") != std::string::npos; }

// One row per line, in test order; a row that brings up a screen or an alert ends saying so.
// clang-format off
const std::vector<CommandRow>& rows() {
    // A function-local static, initialised once on the first call, and that initialisation is
    // thread-safe under C++11 rules. Each row gives, in order, its number, its schemes, its
    // payload source, its marker, its separator, its least field count, its rule or null, its
    // area, its description and, optionally, what it brings up. Example: row 44 takes the text
    // after "cation:", splits it on "," and needs at least 3 fields.
    static const std::vector<CommandRow> table = {
        {1, {"scheme"}, S::Marker, "eme:", "", 1, nullptr, A::Device, "opens the payload in the system browser"},
        {2, {"enableaudioautoplay"}, S::Marker, "enableaudioautoplay:", "", 1, nullptr, A::Device, "sets the stored audio auto-play switch"},
        {3, {"callpayumoney"}, S::Marker, "callpayumoney:", "$", 12, nullptr, A::Payments, "PayU checkout in the PayU result screen", B::Screen},
        {4, {"authenticatepls"}, S::None, "", "", 0, nullptr, A::Website, "login-and-password alert for a protected web site", B::Alert},
        {5, {"notificationpage"}, S::BlankedMarker, "page:", "@$@", 6, nullptr, A::Notifications, "notification inbox with the page's lists and the push history", B::Screen},
        {6, {"coupanforqr"}, S::Marker, "coupanforqr:", "", 1, nullptr, A::Device, "copies the decoded payload to the pasteboard with a notice", B::Alert},
        {7, {"updatecountappforlock"}, S::None, "", "", 0, nullptr, A::Device, "answers the device identifier and bundle identifier"},
        {8, {"coupan"}, S::Marker, "coupan:", "", 1, nullptr, A::Device, "copies the payload to the pasteboard"},
        {9, {"setnotificationbadgejs"}, S::None, "", "", 0, nullptr, A::Notifications, "shows the icon badge number in the page"},
        {10, {"openvideoplayer"}, S::Marker, "@@@", "%23%23%23", 3, nullptr, A::Screens, "network video player launcher", B::Screen},
        {11, {"refreshandnot"}, S::BlankedMarker, "not:", "@$@", 10, nullptr, A::Notifications, "notification inbox in update mode", B::Screen},
        {12, {"zopim"}, S::Marker, "pim:", "&&", 2, nullptr, A::Screens, "in-app web page screen", B::Screen},
        {13, {"rssfeed"}, S::Marker, "rssfeed:", "&&", 1, &feedAddressAndTitle, A::Screens, "RSS list screen", B::Screen},
        {14, {"youtubevideo"}, S::Marker, "video:", "&&&&&&", 1, &videoListShape, A::Screens, "YouTube list and player screen", B::Screen},
        {15, {"videorecoder"}, S::Marker, "recoder:", "", 1, nullptr, A::Screens, "video recorder screen", B::Screen},
        {16, {"coloringbooksu"}, S::Marker, "booksu", "", 1, nullptr, A::Sharing, "saves a Base64 picture to the album and offers it for sharing", B::Screen},
        {17, {"dirtell"}, S::Marker, "dirtell:", ",", 1, nullptr, A::Device, "choice of phone numbers; the chosen one is dialled", B::Screen},
        {18, {"tell"}, S::Marker, "tell:", "", 1, nullptr, A::Device, "dials the payload"},
        {19, {"mail"}, S::Marker, "mailto:", "", 1, nullptr, A::Device, "dials the number after \"mailto:\""},
        {20, {"mailto"}, S::Marker, "mailto:", "", 1, nullptr, A::Device, "mail composer to one recipient", B::Screen},
        {21, {"mailwithrecipientsubjectbodyccbcc"}, S::Marker, "mailwithrecipientsubjectbodyccbcc:", ",", 1, &mailFieldsWhenMailCanBeSent, A::Device, "mail composer with recipients, subject, body, copies", B::Screen},
        {22, {"pdf"}, S::None, "", "", 0, nullptr, A::Reading, "simple PDF screen", B::Screen},
        {23, {"readerpdf"}, S::Marker, "erpdf:", "?", 1, nullptr, A::Reading, "PDF book", B::Screen},
        {24, {"contactaddd"}, S::Marker, "taddd:", "@@@$$$", 4, nullptr, A::Device, "adds an address-book contact", B::Alert},
        {25, {"admobinterstitial"}, S::None, "", "", 0, nullptr, A::Ads, "shows the mobile-ads interstitial when it is ready", B::Screen},
        {26, {"beaconcheck"}, S::Marker, "check:", "$,$", 1, nullptr, A::Notifications, "stores the beacon list and starts beacon monitoring"},
        {27, {"performupdate"}, S::None, "", "", 0, nullptr, A::Device, "update notice", B::Alert},
        {28, {"removegeofenceuserdefaults"}, S::None, "", "", 0, nullptr, A::Notifications, "forgets the day's geofence notices"},
        {29, {"setdevicetoken"}, S::None, "", "", 0, nullptr, A::Notifications, "answers the stored push token 2 s later"},
        {30, {"paypal"}, S::None, "", "", 0, nullptr, A::Notifications, "answers the push token to checkLoyalty"},
        {31, {"ecompaypal"}, S::Marker, "mpaypal:", "", 1, nullptr, A::Payments, "PayPal checkout page for a shop order", B::Screen},
        {32, {"foodpaypal"}, S::Marker, "dpaypal:", "", 1, nullptr, A::Payments, "PayPal checkout page for a food order", B::Screen},
        {33, {"newsstandpaypal"}, S::Marker, "dpaypal:", "&&", 2, nullptr, A::Payments, "PayPal checkout page for a newsstand edition", B::Screen},
        {34, {"devicetoken"}, S::None, "", "", 0, nullptr, A::Notifications, "closes the website view, answers the push token"},
        {35, {"record"}, S::None, "", "", 0, nullptr, A::Screens, "sound recorder screen", B::Screen},
        {36, {"showlogoutbutton"}, S::None, "", "", 0, nullptr, A::Device, "login-available flag \"true\""},
        {37, {"hidelogoutbutton"}, S::None, "", "", 0, nullptr, A::Device, "login-available flag \"false\""},
        {38, {"interstitialvideo"}, S::None, "", "", 0, nullptr, A::Ads, "creates the video-ad screen", B::Screen},
        {39, {"removewebsite"}, S::None, "", "", 0, nullptr, A::Website, "closes the website view and its bars"},
        {40, {"removesplashscreen"}, S::None, "", "", 0, nullptr, A::Device, "ends the start-up splash"},
        {41, {"facebooklogout"}, S::None, "", "", 0, nullptr, A::Sharing, "social-network log-out"},
        {42, {"facebooklogin"}, S::None, "", "", 0, nullptr, A::Sharing, "social-network login; answers loadFBUser"},
        {43, {"social"}, S::None, "", "", 0, nullptr, A::Sharing, "social-network login; answers loadFBUser_social"},
        {44, {"maplocation"}, S::Marker, "cation:", ",", 3, nullptr, A::Maps, "native map at one point", B::Screen},
        {45, {"maplocationdirmultiplemaps"}, S::Marker, "iondirmultiplemaps:", "$,$", 5, nullptr, A::Maps, "web map of places", B::Screen},
        {46, {"maplocationdir"}, S::Marker, "cationdir:", "$,$", 5, nullptr, A::Maps, "native map of places", B::Screen},
        {47, {"directionlocation"}, S::Marker, "cation:", ",", 3, nullptr, A::Maps, "route from the own location", B::Screen},
        {48, {"directionmapsthirdparty"}, S::Marker, "thirdparty:", "&&", 7, &queryInFirstField, A::Maps, "directions in a maps app or the system maps"},
        {49, {"directionmaps"}, S::Marker, "maps:", "&&", 7, &queryInFirstField, A::Maps, "web-map directions screen", B::Screen},
        {50, {"multiplemaplocationdir"}, S::Marker, "cationdir:", "$,$", 5, nullptr, A::Maps, "native map of several places", B::Screen},
        {51, {"musicplayer"}, S::Marker, "player:", "$", 5, nullptr, A::Screens, "audio player screen", B::Screen},
        {52, {"exitmusicplayer"}, S::None, "", "", 0, nullptr, A::Screens, "pauses the audio player kept by the main screen"},
        {53, {"inappnewstand"}, S::Marker, "appnewstand:", "@$$@", 2, nullptr, A::Reading, "in-app purchase of a newsstand edition", B::Alert},
        {54, {"setbottomlayout"}, S::None, "", "", 0, nullptr, A::Device, "layout \"bottom\""},
        {55, {"websites"}, S::Marker, "sites:", "", 1, nullptr, A::Website, "opens a web site in the website view"},
        {56, {"codepage"}, S::Marker, "epage:", "", 1, nullptr, A::Website, "custom HTML or a URL in the website view"},
        {57, {"websitemappage"}, S::Marker, "page:", "&&", 6, &queryInFirstField, A::Website, "web map with header and footer"},
        {58, {"iad"}, S::Marker, "ad:", "", 1, nullptr, A::Ads, "places or hides the iAd banner"},
        {59, {"camera"}, S::None, "", "", 0, nullptr, A::Screens, "camera snapshot-and-share screen", B::Screen},
        {60, {"scanner"}, S::None, "", "", 0, nullptr, A::Device, "barcode reader; answers barcode_view", B::Screen},
        {61, {"hidestatusbar"}, S::None, "", "", 0, nullptr, A::Device, "hides the status bar"},
        {62, {"apointment"}, S::WholeUrlAscii, "", "<param>", 11, nullptr, A::Appointments, "appointment request to the builder's server"},
        {63, {"callstripe"}, S::Marker, "callstripe:", "$", 20, nullptr, A::Payments, "card payment without a screen", B::Alert},
        {64, {"epubreaderotheurl"}, S::Marker, "epubreaderotheurl:", "$$$@@@", 3, nullptr, A::Reading, "remote document screen", B::Screen},
        {65, {"pedometer"}, S::None, "", "", 0, nullptr, A::Maps, "pedometer screen, or a notice", B::Screen},
        {66, {"imageeditor"}, S::Marker, "imageeditor:", "@$@", 2, nullptr, A::Screens, "photo-editor host screen", B::Screen},
        {67, {"torch"}, S::None, "", "", 0, nullptr, A::Device, "switches the torch on or off"},
        {68, {"torchstatus"}, S::None, "", "", 0, nullptr, A::Device, "answers the torch mode"},
        {69, {"directoryaddupdatelisting"}, S::Marker, "directoryaddupdatelisting:", "$$$$$", 32, nullptr, A::Directory, "directory listing upload"},
        {70, {"dirctoryform"}, S::Marker, "dirctoryform:", "$$$$$", 19, nullptr, A::Directory, "directory form upload"},
        {71, {"sharedirectory"}, S::Marker, "sharedirectory:", "$,$", 5, nullptr, A::Directory, "share sheet for a directory entry", B::Screen},
        {72, {"savesetting"}, S::Marker, "savesetting:", "$,$", 5, nullptr, A::Directory, "directory profile upload"},
        {73, {"requestservice"}, S::Marker, "requestservice:", "$$@@$$", 14, nullptr, A::Directory, "service request upload"},
        {74, {"formbuilder"}, S::Marker, "formbuilder:", "$$@@$$", 11, nullptr, A::Directory, "form-builder mail upload", B::Alert},
        {75, {"uploadmultiplefilesappointment"}, S::Marker, "uploadmultiplefilesappointment:", "$$@@$$", 19, nullptr, A::Appointments, "appointment upload with files"},
        {76, {"uploadsignup"}, S::Marker, "uploadsignup:", "$$@@$$", 11, nullptr, A::Appointments, "user registration upload"},
        {77, {"facebookfeed"}, S::Marker, "bookfeed:", "", 1, nullptr, A::Screens, "social-network page feed screen", B::Screen},
        {78, {"epubreaderrrr"}, S::Marker, "epubreaderrrr:", "", 1, nullptr, A::Reading, "unpacks a library e-book; answers loadLibrary()"},
        {79, {"epubreaderrrrnewstand"}, S::Marker, "epubreaderrrrnewstand:", "$@$@++", 2, nullptr, A::Reading, "unpacks and opens a newsstand e-book", B::Screen},
        {80, {"epubreaderrrrnewstandopen"}, S::Marker, "epubreaderrrrnewstandopen:", "", 1, nullptr, A::Reading, "opens a newsstand e-book", B::Screen},
        {81, {"deeplinking"}, S::Marker, "deeplinking:", "$&&&", 2, nullptr, A::Device, "opens another app by its scheme, else a web address"},
        {82, {"whatsapp", "skype", "snapchat", "linechat", "wechat"}, S::WholeUrl, "", "", 1, nullptr, A::Device, "opens the URL in that app, else its store page"},
        {83, {"epubreader"}, S::Marker, "reader:", ":page_number:", 1, nullptr, A::Reading, "opens an e-book at a spine item", B::Screen},
        {84, {"bookmarkreader"}, S::Marker, "reader:", ":page_number:", 2, nullptr, A::Reading, "opens an e-book at a bookmark", B::Screen},
        {85, {"epubdatabase"}, S::None, "", "", 0, nullptr, A::Reading, "answers all bookmarks to successBookmark"},
        {86, {"databasedeletebookmark"}, S::Marker, "deletebookmark", "@$@$", 1, nullptr, A::Reading, "deletes bookmarks; answers bookmarks_after_delete()"},
        {87, {"authenticatewebsites"}, S::Marker, "sites:", "", 1, nullptr, A::Website, "opens a password-protected web site"},
    };
    // Returned by reference to the static, so the span from commandTable and the pointer from
    // findCommand never dangle.
    return table;
}
// clang-format on

}  // namespace

// Every area has a case, each returning a fixed lower-case name.
const char* areaName(CommandArea area) {
    switch (area) {
        case A::Device: return "device";
        case A::Notifications: return "notifications";
        case A::Sharing: return "sharing";
        case A::Directory: return "directory";
        case A::Screens: return "screens";
        case A::Reading: return "reading";
        case A::Website: return "website";
        case A::Maps: return "maps";
        case A::Ads: return "ads";
        case A::Appointments: return "appointments";
        case A::Payments: return "payments";
    }
    // Reached only for a value outside the named enumerators, such as a cast integer; the empty
    // string is returned then.
    return "";
}

// An exact, case-sensitive comparison with each of the row's schemes. Row 82 is the one row
// listing several schemes (five), so any of them reaches it.
bool CommandRow::matches(std::string_view scheme) const {
    for (std::string_view s : schemes)
        if (s == scheme) return true;
    return false;
}

// A span over the static vector; no rows are copied.
std::span<const CommandRow> commandTable() { return rows(); }

const CommandRow* findCommand(std::string_view scheme) {
    // An empty scheme is refused before the search, so it can never match a row.
    if (scheme.empty()) return nullptr;
    // A linear search in table order: the first row whose schemes contain the scheme is returned.
    for (const CommandRow& row : rows())
        if (row.matches(scheme)) return &row;
    return nullptr;
}

// Takes the row found for the URL's scheme and the whole URL text. Returns the payload and its
// fields, or no value when the marker is not found, decoding fails, too few fields result, or the
// row's rule refuses them.
std::optional<ParsedCommand> parseCommand(const CommandRow& row, std::string_view absolute) {
    ParsedCommand parsed;
    switch (row.source) {
        // Rows with no payload return at once, with an empty payload and no fields, skipping both
        // the count and the rule; every such row has a least count of 0 and no rule.
        case S::None: return parsed;
        case S::Marker: {
            auto payload = markerPayload(absolute, row.marker);
            // No marker in the URL: the command is refused.
            if (!payload) return std::nullopt;
            parsed.payload = std::string(*payload);
            break;
        }
        case S::BlankedMarker: {
            // The marker is looked for in the blanked text, not the raw URL. Rows 5 and 11 are the
            // only ones read this way.
            std::string blanked = blankDecoded(absolute);
            auto payload = markerPayload(blanked, row.marker);
            if (!payload) return std::nullopt;
            parsed.payload = std::string(*payload);
            break;
        }
        // The whole URL becomes the payload unchanged, with no marker to find, so this source
        // never refuses the URL at this step.
        case S::WholeUrl: parsed.payload = std::string(absolute); break;
        case S::WholeUrlAscii: {
            // Decoding to ASCII can fail, and a URL that does not decode is refused. Only row 62
            // reads this way; its payload is then split on "<param>".
            auto decoded = decodedAscii(absolute);
            if (!decoded) return std::nullopt;
            parsed.payload = std::move(*decoded);
            break;
        }
    }
    // Every source except None reaches this split, using the row's own separator.
    parsed.fields = splitFields(parsed.payload, row.separator);
    // The count is checked before the rule, so a rule may read fields below the least count.
    // Example: queryInFirstField reads field 0 of rows whose least count is 6 or 7.
    if (parsed.fields.size() < row.minFields) return std::nullopt;
    // A null rule lets the count alone decide.
    if (row.rule && !row.rule(parsed)) return std::nullopt;
    return parsed;
}

}  // namespace tovimar::router
