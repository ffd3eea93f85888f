// The handlers of the map and pedometer commands: the places map (one screen
// object kept in the router's state and opened again by each command), the
// web map, the route screen, the directions screen, directions handed to a
// maps app, and the pedometer; and the pure parses of their screens' launches.

#include "router/MapCommands.h"

#include <vector>

#include "common/MapHosts.h"
#include "maps/PedometerViewController.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/services/Pedometer.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router::maps {

using platform::localized;

// ---- the parses ----

namespace {

// The lists of the two pin-list commands, as carried: latitudes, longitudes and indexes.
currentLocationViewController::Launch pinLists(const std::vector<std::string>& fields) {
    // Reads fields 0 to 2 unchecked; each caller first requires at least 5 fields.
    currentLocationViewController::Launch launch;
    launch.dirLat = fields[0];
    launch.dirLong = fields[1];
    launch.dirIndex = fields[2];
    return launch;
}

}  // namespace

std::optional<currentLocationViewController::Launch> parseMapLocation(const ParsedCommand& parsed,
                                                                      const std::string& noAddress,
                                                                      const std::string& noShareFlag) {
    const auto& fields = parsed.fields;
    // With fewer than three fields there is no launch, and the handler opens nothing.
    if (fields.size() < 3) return std::nullopt;
    currentLocationViewController::Launch launch;
    launch.latitudee_javascript = fields[0];
    launch.longitudee_javascript = fields[1];
    launch.count = -2;
    launch.appName = decodedUtf8OrEmpty(fields[2]);
    // With 3 fields the place is noAddress and the flag is noShareFlag. With 4, the fourth field
    // is decoded as the name and the flag stays noShareFlag. With 5, both come from the payload.
    launch.currentAddress = fields.size() >= 4 ? decodedUtf8OrEmpty(fields[3]) : noAddress;
    launch.showValueLocationShare = fields.size() > 4 ? fields[4] : noShareFlag;
    return launch;
}

std::optional<currentLocationViewController::Launch> parseMapLocationDir(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    if (fields.size() < 5) return std::nullopt;
    auto launch = pinLists(fields);
    launch.dirAdd = fields[3];
    launch.appName = fields[4];
    // Without a sixth field, count keeps the Launch's default value.
    if (fields.size() > 5) launch.count = int32Value(fields[5]);
    return launch;
}

std::optional<currentLocationViewController::Launch> parseMultipleMapLocationDir(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    if (fields.size() < 5) return std::nullopt;
    auto launch = pinLists(fields);
    launch.dirAdd = decodedUtf8OrEmpty(fields[3]);
    launch.appName = decodedUtf8OrEmpty(fields[4]);
    // Set after pinLists, so this parse always opens mode -1; field 5 is never read, and field 6
    // only sets isFrom.
    launch.count = -1;
    if (fields.size() > 6) launch.isFrom = fields[6];
    return launch;
}

std::optional<OpenMapViewController::Launch> parseMapLocationDirMultipleMaps(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    if (fields.size() < 5) return std::nullopt;
    // Field 2, the index list of the pin commands, is skipped.
    return OpenMapViewController::Launch{
        .dirLat = fields[0], .dirLong = fields[1], .dirAdd = fields[3], .appName = fields[4]};
}

std::optional<MapWithRoutesViewController::Launch> parseDirectionLocation(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    if (fields.size() < 3) return std::nullopt;
    return MapWithRoutesViewController::Launch{
        .latitudee_javascript = fields[0], .longitudee_javascript = fields[1], .appName = fields[2]};
}

std::optional<directionViewController::Launch> parseDirectionMaps(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    // Seven fields are required, though only fields 0, 2, 3 and 6 are read.
    if (fields.size() < 7) return std::nullopt;
    directionViewController::Launch launch;
    launch.currentLat = fields[2];
    launch.currentLong = fields[3];
    // Example: a field 0 of "x?q=Main%20St" gives "Main%20St", not decoded; with no "q=" the
    // address is empty.
    launch.annotationAddress = std::string(markerPayload(fields[0], "q=").value_or(""));
    launch.appName = fields[6];
    return launch;
}

namespace {

// ---- the handlers ----

// The places map: made by the first map command and opened again by each
// later one, with the page web view its pin taps report to. A new map is
// kept once it came up, so a command the platform refused keeps none.
void openPlacesMap(CommandContext& main, std::optional<currentLocationViewController::Launch> launch) {
    if (!launch) return;
    // Set on every opening, so a reused screen reports pin taps to the current page web view.
    launch->mainWebView = main.webView();
    if (auto screen = main.state().kept<currentLocationViewController>()) {
        // An already kept screen is reopened with the new launch and presented again; nothing new
        // is kept.
        screen->reopen(std::move(*launch));
        main.present(screen, true);
        return;
    }
    auto screen = std::make_shared<currentLocationViewController>(std::move(*launch));
    // The completion runs only once the screen has come up; it captures the context by reference
    // and the screen by value.
    main.present(screen, true, [&main, screen] { main.state().replace(screen); });
}

void maplocation(CommandContext& main, const CommandRequest& command) {
    // The defaults are localized on each call and passed in; the parse reads them only when field
    // 3 or 4 is missing.
    openPlacesMap(main, parseMapLocation(command.parsed, localized("Current Location"), localized("FromOther")));
}

void maplocationdirmultiplemaps(CommandContext& main, const CommandRequest& command) {
    auto launch = parseMapLocationDirMultipleMaps(command.parsed);
    // A refused parse presents nothing; this screen is made anew on each command and never kept.
    if (!launch) return;
    main.present(std::make_shared<OpenMapViewController>(std::move(*launch)), true);
}

void maplocationdir(CommandContext& main, const CommandRequest& command) {
    openPlacesMap(main, parseMapLocationDir(command.parsed));
}

void directionlocation(CommandContext& main, const CommandRequest& command) {
    auto launch = parseDirectionLocation(command.parsed);
    if (!launch) return;
    main.present(std::make_shared<MapWithRoutesViewController>(std::move(*launch)), true);
}

void directionmapsthirdparty(CommandContext& main, const CommandRequest& command) {
    // The route is stored from the fields with no size check here, then read back; the query uses
    // only the route's four coordinates.
    main.state().keepRoute(command.parsed.fields);
    const MapRoute& route = main.state().route();
    auto& app = platform::ui::Application::shared();
    // Each coordinate goes out as one query value, so nothing in a field can
    // add parameters or end the address.
    const std::string pairs = "?saddr=" + platform::percentEscapeComponent(route.sourceLat) + "," +
                              platform::percentEscapeComponent(route.sourceLong) +
                              "&daddr=" + platform::percentEscapeComponent(route.destLat) + "," +
                              platform::percentEscapeComponent(route.destLong);
    // The scheme alone is tested first. When the app answers it, the full address goes there and
    // the web fallback is never tried.
    auto googleMaps = platform::Url::parse("comgooglemaps://");
    if (googleMaps && app.canOpenURL(*googleMaps)) {
        if (auto url = platform::Url::parse("comgooglemaps://" + pairs)) app.openURL(*url);
        return;
    }
    // Otherwise the same query goes to the settings' maps host over http; a failed parse only
    // logs.
    if (auto url = platform::Url::parse("http://" + settings::mapsSystemHost() + "/" + pairs))
        app.openURL(*url);
    else
        platform::debugLog("directionmapsthirdparty: no maps address could be made");
}

void directionmaps(CommandContext& main, const CommandRequest& command) {
    auto launch = parseDirectionMaps(command.parsed);
    if (!launch) return;
    // Unlike the third-party command, the route is kept only after the parse has accepted seven
    // fields.
    main.state().keepRoute(command.parsed.fields);
    main.present(std::make_shared<directionViewController>(std::move(*launch)), true);
}

void multiplemaplocationdir(CommandContext& main, const CommandRequest& command) {
    openPlacesMap(main, parseMultipleMapLocationDir(command.parsed));
}

void pedometer(CommandContext& main, const CommandRequest&) {
    // Both step counting and distance must be available; if either is missing, the alert is shown
    // instead.
    if (platform::Pedometer::isStepCountingAvailable() && platform::Pedometer::isDistanceAvailable()) {
        main.present(std::make_shared<PedometerViewController>(PedometerViewController::Launch{}), true);
        return;
    }
    platform::ui::AlertView::make(localized("Message"), localized("Health app is not availble in this device"), {},
                                  localized("Ok"))
        ->show();
}

}  // namespace

std::span<const NamedHandler> handlers() {
    // A static array, so the returned span stays valid for the program's life; each name is the
    // command's name as the command table takes it.
    static constexpr NamedHandler list[] = {
        {"maplocation", &maplocation},
        {"maplocationdirmultiplemaps", &maplocationdirmultiplemaps},
        {"maplocationdir", &maplocationdir},
        {"directionlocation", &directionlocation},
        {"directionmapsthirdparty", &directionmapsthirdparty},
        {"directionmaps", &directionmaps},
        {"multiplemaplocationdir", &multiplemaplocationdir},
        {"pedometer", &pedometer},
    };
    return list;
}

}  // namespace tovimar::router::maps
