// The handlers of the notification and device-token commands: the icon badge
// in the page, the page's beacon list, the geofence notice memory, and the
// stored push token handed to the page.

#include "router/NotificationCommands.h"

#include "app/WebsiteViews.h"
#include "common/PageCall.h"
#include "notifications/BeaconRanging.h"
#include "notifications/MainScreenPush.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"

namespace tovimar::router::notifications {

namespace {

// The push token kept in the app's token store; empty when none is kept.
std::string storedToken(CommandContext& main) { return SaveDataInTable(main.tokenStore()).fetchDeviceTokenText(); }

void setnotificationbadgejs(CommandContext& main, const CommandRequest&) { main.push().showNotificationBadge(); }

void beaconcheck(CommandContext& main, const CommandRequest& command) {
    main.beacons().beaconcheck(command.parsed.fields);
}

void removegeofenceuserdefaults(CommandContext&, const CommandRequest&) {
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {"dateCompare", "uniqueLoc", "latitude", "longitude", "checkCurDate", "indexValues"})
        defaults.setString("", key);
    defaults.synchronize();
    defaults.setString("True", "geofencetocreate");
    defaults.synchronize();
}

void setdevicetoken(CommandContext& main, const CommandRequest&) {
    std::weak_ptr<CommandContext> later = main.later();
    platform::RunLoop::main().after(2.0, [later] {
        if (auto screen = later.lock()) screen->push().getSavedDeviceToken();
    });
}

void paypal(CommandContext& main, const CommandRequest&) {
    main.evaluatePageCall(pageCall("checkLoyalty(\"%@\");", secret(storedToken(main))));
}

void devicetoken(CommandContext& main, const CommandRequest&) {
    main.website().closeWebsiteViews();
    main.evaluatePageCall(pageCall("devicetokenwall(\"%@\");", secret(storedToken(main))));
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"setnotificationbadgejs", &setnotificationbadgejs},
        {"beaconcheck", &beaconcheck},
        {"removegeofenceuserdefaults", &removegeofenceuserdefaults},
        {"setdevicetoken", &setdevicetoken},
        {"paypal", &paypal},
        {"devicetoken", &devicetoken},
    };
    return list;
}

}  // namespace tovimar::router::notifications
