#pragma once
// The layers of src/: which folder may include which. Dependencies point one
// way: host -> router -> app -> subsystems -> common -> platform. The router
// includes the app and the subsystems' screens; the app includes the
// subsystems' roles it forwards to and, of the router, only the role and the
// objects the main screen forwards to; no subsystem includes the app or the
// router. A folder always includes its own headers; subfolders (platform/core,
// feeds/Youtube, maps/MapClasses...) count as their top folder. Every edge of
// the table is used by the code (a test checks it). docs/architecture.md says
// the same in words; keep the two together.

#include <string_view>
#include <vector>

namespace tovimar::layering {

// The folders of the feature subsystems (notifications to advertising).
inline const std::vector<std::string_view> kSubsystems = {"notifications", "menu",     "feeds", "media", "photos",
                                                          "reading",       "payments", "maps",  "ads"};

// Matches the header of a screen: screens are view controllers and their
// headers are named so. The router's handlers and the app's plugins create
// screens; nothing else of a subsystem is theirs to include.
inline constexpr std::string_view kScreenHeaders = "*ViewController.h";

// One allowed edge: `from` may include the headers `headers` of `to` (paths
// below `to`, or kScreenHeaders); an empty list allows every header of `to`.
struct Edge {
    std::string_view from;
    std::string_view to;
    std::vector<std::string_view> headers;
    std::string_view why;
};

// The one table of allowed edges.
inline std::vector<Edge> allowedEdges() {
    std::vector<Edge> edges = {
        {"platform", "platform", {}, "the stand-in for the mobile platform includes nothing of ours"},
        {"common", "platform", {}, "shared helpers sit on the platform"},
        {"app", "common", {}, "the app shell uses the shared helpers"},
        {"app", "platform", {}, "the app shell sits on the platform"},
        {"app",
         "notifications",
         {"PushAndBadge.h", "MainScreenPush.h", "PushHistory.h"},
         "the push methods of the app delegate and the main screen are named there and forward to the push role, "
         "which keeps the push history"},
        {"app",
         "notifications",
         {"LocalNotices.h", "GeofenceNotices.h", "BeaconRanging.h"},
         "the local-notification, geofence and beacon methods of the app delegate and the main screen forward to "
         "their roles"},
        {"app",
         "notifications",
         {"Fences.h", "MainScreenLocation.h"},
         "the main screen's parse reads the configuration's fences into the records its geofence role keeps, and "
         "that role is the screen's location as the geofence and beacon roles see it"},
        {"app", "photos", {"GalleryViewController.h"}, "the app's own plugins open the gallery screen"},
        {"app",
         "media",
         {"VideoRecorder/VideoTakes.h"},
         "the launch stores the video takes that waited for the videos folder"},
        {"router", "photos", {"Camera.h"}, "the camera command creates the camera screen, whose class is Camera"},
        {"app", "ads", {"MainScreenAds.h"}, "the main screen's ad methods are named there and forward to its ads role"},
        {"app",
         "router",
         {"MainScreenRouter.h", "CommandContext.h", "NewContact.h", "PhoneSheetDelegate.h", "MailResultDelegate.h",
          "ScannerDelegate.h", "ShareSheet.h", "SocialAccount.h", "PayUTransactions.h", "Payload.h"},
         "the main screen's navigation decision and its contact, sheet, composer, reader, sharing and PayU methods "
         "forward to the router's objects named there; the screen gives the router its context"},
        {"router", "app", {}, "the router works on the main screen's roles and the app's stores"},
        {"router", "common", {}, "shared helpers"},
        {"router", "platform", {}, "the platform"},
        {"router", "notifications", {"SaveDataInTable.h"}, "the appointment request carries the stored push token"},
        {"router",
         "notifications",
         {"PushHistory.h"},
         "the inbox commands merge the push history into the page's rows"},
        {"router", "notifications", {"BeaconRanging.h"}, "beaconcheck hands the page's beacon list to the beacon role"},
        {"router",
         "notifications",
         {"MainScreenPush.h"},
         "setdevicetoken and notificationpage hand the page the token and reset the badge through the main screen's "
         "push role"},
        {"router", "ads", {"MainScreenAds.h"}, "iad and admobinterstitial are the main screen's ads role's"},
    };
    // No subsystem includes the app: what a screen hands back to its opener
    // comes through a callback in its Launch, and what a role needs of the main
    // screen or the app delegate through a narrow view of its own folder.
    for (auto subsystem : kSubsystems) {
        if (subsystem != "reading" && subsystem != "menu")  // their router rows name their own (below)
            edges.push_back({"router", subsystem, {kScreenHeaders}, "the command handlers create the screens"});
        edges.push_back({subsystem, "common", {}, "shared helpers"});
        edges.push_back({subsystem, "platform", {}, "the platform"});
    }
    edges.push_back({"router",
                     "reading",
                     {kScreenHeaders, "PDF.h", "unzipepubcustom.h", "DBManager.h", "ReadingPosition.h"},
                     "the handlers create the screens (the simple PDF screen among them), run the unpackers, "
                     "answer the bookmarks and read the reading positions"});
    // Subsystems reach each other only through the headers named here as the
    // other's interface, one row per edge with its list; a router row names a
    // subsystem's non-screen header a handler needs.
    const std::vector<Edge> interfaces = {
        {"router", "media", {"AudioPlayerRules.h"}, "musicplayer chooses the audio player's layout by its rule"},
        {"router", "menu", {"Websites.h"}, "zopim creates the in-app web page screen, whose class is Websites"},
        {"notifications",
         "menu",
         {"UpdateRefeshViewController.h"},
         "the inbox's bell opens the update screen"},
        {"feeds", "menu", {"MenuHeader.h"}, "the page-feed and YouTube screens build the menu screen header"},
        {"payments",
         "photos",
         {"theme/SettingsHeader.h"},
         "the PayPal checkout screen builds the settings header's checkout variant"},
        {"maps",
         "photos",
         {"theme/ThemedTitleBar.h"},
         "the directions screen builds its title bar from the theme's pieces (keys, header image)"},
    };
    edges.insert(edges.end(), interfaces.begin(), interfaces.end());
    // The host runs the whole app through its entry; a few scenario lines
    // reach a subsystem's service directly.
    for (std::string_view to : {"app", "common", "platform"})
        edges.push_back({"host", to, {}, "the host launches and drives the app"});
    edges.push_back({"host", "feeds", {"FeedRequests.h"}, "the outside-service lines name the feed hosts' settings"});
    edges.push_back({"host",
                     "ads",
                     {"AdSettings.h", "BrezmontBannerView.h"},
                     "the outside-service lines name the ad server's settings; the ad lines drive the banner view"});
    return edges;
}

// Libraries that only the platform may use: the live web engine (WebKitGTK)
// with GTK, GLib and the network library under it. Their headers, by the
// first part of the include path.
inline const std::vector<std::string_view> kPlatformOnlyLibraries = {
    "glib.h", "glib/", "glib-object.h", "gio/", "gobject/", "gtk/", "gdk/",
    "webkit2/", "webkit/", "jsc/", "JavaScriptCore/", "libsoup/"};

}  // namespace tovimar::layering
