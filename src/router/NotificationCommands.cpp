// The handlers of the notification and device-token commands: the icon badge
// in the page, the page's beacon list, the geofence notice memory, and the
// stored push token handed to the page.

#include "router/NotificationCommands.h"

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar::router::notifications {

namespace {

// The push token kept in the token store; empty when none is kept.
std::string storedToken() {
    AppDelegate* delegate = AppDelegate::shared();
    return SaveDataInTable(delegate ? delegate->managedObjectContext() : nullptr).fetchDeviceTokenText();
}

void setnotificationbadgejs(MainViewController&, const CommandRequest&) {
    if (AppDelegate* delegate = AppDelegate::shared()) delegate->showNotificationBadge();
}

void beaconcheck(MainViewController& main, const CommandRequest& command) {
    main.geofenceFlag = false;
    // The list keeps its entries up to the last "$,$": the piece after it is dropped.
    main.beaconarray = command.parsed.fields;
    main.beaconarray.pop_back();
    if (main.beaconUUID.empty() && !command.parsed.fields.empty()) {
        const std::string& first = command.parsed.fields.front();
        main.beaconUUID = first.substr(0, first.find("@@"));
    }
    main.startBeaconManager();
    main.initRegion();
    if (main.beaconRegion && main.locationManager())
        main.didStartMonitoringForRegion(*main.locationManager(), *main.beaconRegion);
}

void removegeofenceuserdefaults(MainViewController&, const CommandRequest&) {
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {"dateCompare", "uniqueLoc", "latitude", "longitude", "checkCurDate", "indexValues"})
        defaults.setString("", key);
    defaults.synchronize();
    defaults.setString("True", "geofencetocreate");
    defaults.synchronize();
}

void setdevicetoken(MainViewController& main, const CommandRequest&) {
    std::weak_ptr<platform::ui::ViewController> weak = main.weak_from_this();
    platform::RunLoop::main().after(2.0, [weak] {
        if (auto screen = std::static_pointer_cast<MainViewController>(weak.lock())) screen->getSavedDeviceToken();
    });
}

void paypal(MainViewController& main, const CommandRequest&) {
    main.evaluatePageCall(pageCall("checkLoyalty(\"%@\");", secret(storedToken())));
}

void devicetoken(MainViewController& main, const CommandRequest&) {
    for (auto* view : {static_cast<platform::ui::View*>(main.titlebar.get()), main.mapFooterView.get(),
                       main.mapHeaderView.get(), static_cast<platform::ui::View*>(main.m_pGoBackButton.get()),
                       static_cast<platform::ui::View*>(main.m_pGoReloadButton.get()),
                       static_cast<platform::ui::View*>(main.m_pGoForwardButton.get())})
        if (view) view->setHidden(true);
    main.websitePageClicked = false;
    main.isWebsitePageClicked = false;
    main.visitWebsite = 0;
    main.isNavigationNeeded = true;
    main.isCalender = false;
    main.removeWebView();
    main.evaluatePageCall(pageCall("devicetokenwall(\"%@\");", secret(storedToken())));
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
