// The handlers of the map and pedometer commands: the places map (one screen
// object kept by the main screen and shown again by each command), the web
// map, the route screen, the directions screen, directions handed to a maps
// app, and the pedometer.

#include "router/MapCommands.h"

#include "app/MainViewController.h"
#include "common/MapHosts.h"
#include "maps/DirectionMap/directionViewController.h"
#include "maps/MapClasses/MapWithRoutesViewController.h"
#include "maps/MapClasses/currentLocationViewController.h"
#include "maps/OpenMapViewController.h"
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

namespace {

using platform::localized;

currentLocationViewController& placesMap(CommandContext& main) {
    auto& screen = main.state().cLocationController;
    if (!screen) screen = std::make_shared<currentLocationViewController>();
    return *screen;
}

std::weak_ptr<MainViewController> weakMain(CommandContext& main) {
    return main.mainScreen();
}

void presentPlacesMap(CommandContext& main) { main.presentViewController(main.state().cLocationController, true); }

void maplocation(CommandContext& main, const CommandRequest& command) {
    auto& screen = placesMap(main);
    const auto& fields = command.parsed.fields;
    screen.latitudee_javascript = command.field(0);
    screen.longitudee_javascript = command.field(1);
    screen.count = -2;
    screen.appName = decodedUtf8OrEmpty(command.field(2));
    screen.currentAddress = fields.size() >= 4 ? decodedUtf8OrEmpty(command.field(3)) : localized("Current Location");
    screen.showValueLocationShare = fields.size() > 4 ? command.field(4) : localized("FromOther");
    presentPlacesMap(main);
}

void maplocationdirmultiplemaps(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<OpenMapViewController>();
    screen->dirLat = command.field(0);
    screen->dirLong = command.field(1);
    screen->dirAdd = command.field(3);
    screen->appName = command.field(4);
    main.presentViewController(screen, true);
}

void maplocationdir(CommandContext& main, const CommandRequest& command) {
    auto& screen = placesMap(main);
    const auto& fields = command.parsed.fields;
    screen.dirLat = command.field(0);
    screen.dirLong = command.field(1);
    screen.appName = command.field(4);
    screen.dirIndex = command.field(2);
    screen.mainWebView = weakMain(main);
    if (fields.size() > 5) screen.count = int32Value(command.field(5));
    screen.dirAdd = command.field(3);
    presentPlacesMap(main);
}

void directionlocation(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<MapWithRoutesViewController>();
    screen->latitudee_javascript = command.field(0);
    screen->longitudee_javascript = command.field(1);
    screen->appName = command.field(2);
    main.presentViewController(screen, true);
}

void storeDirectionFields(CommandContext& main, const CommandRequest& command) {
    main.state().sourceLat = command.field(2);
    main.state().sourceLong = command.field(3);
    main.state().destLat = command.field(4);
    main.state().destLong = command.field(5);
}

void directionmapsthirdparty(CommandContext& main, const CommandRequest& command) {
    storeDirectionFields(main, command);
    auto& app = platform::ui::Application::shared();
    // Each coordinate goes out as one query value, so nothing in a field can
    // add parameters or end the address.
    const std::string pairs = "?saddr=" + platform::percentEscapeComponent(main.state().sourceLat) + "," +
                              platform::percentEscapeComponent(main.state().sourceLong) +
                              "&daddr=" + platform::percentEscapeComponent(main.state().destLat) + "," +
                              platform::percentEscapeComponent(main.state().destLong);
    auto googleMaps = platform::Url::parse("comgooglemaps://");
    if (googleMaps && app.canOpenURL(*googleMaps)) {
        if (auto url = platform::Url::parse("comgooglemaps://" + pairs)) app.openURL(*url);
        return;
    }
    if (auto url = platform::Url::parse("http://" + settings::mapsSystemHost() + "/" + pairs))
        app.openURL(*url);
    else
        platform::debugLog("directionmapsthirdparty: no maps address could be made");
}

void directionmaps(CommandContext& main, const CommandRequest& command) {
    storeDirectionFields(main, command);
    auto screen = std::make_shared<directionViewController>();
    screen->currentLat = main.state().sourceLat;
    screen->currentLong = main.state().sourceLong;
    screen->annotationAddress = std::string(markerPayload(command.field(0), "q=").value_or(""));
    screen->appName = command.field(6);
    main.presentViewController(screen, true);
}

void multiplemaplocationdir(CommandContext& main, const CommandRequest& command) {
    auto& screen = placesMap(main);
    const auto& fields = command.parsed.fields;
    screen.dirLat = command.field(0);
    screen.dirLong = command.field(1);
    screen.dirIndex = command.field(2);
    screen.dirAdd = decodedUtf8OrEmpty(command.field(3));
    screen.appName = decodedUtf8OrEmpty(command.field(4));
    screen.mainWebView = weakMain(main);
    screen.count = -1;
    if (fields.size() > 6) screen.isFrom = command.field(6);
    presentPlacesMap(main);
}

void pedometer(CommandContext& main, const CommandRequest&) {
    if (platform::Pedometer::isStepCountingAvailable() && platform::Pedometer::isDistanceAvailable()) {
        main.presentViewController(std::make_shared<PedometerViewController>(PedometerViewController::Launch{}), true);
        return;
    }
    platform::ui::AlertView::make(localized("Message"), localized("Health app is not availble in this device"), {},
                                  localized("Ok"))
        ->show();
}

}  // namespace

std::span<const NamedHandler> handlers() {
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
