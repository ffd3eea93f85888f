#pragma once
// Handlers of the notification and device-token commands, which answer the page
// from the push history, the badge and the stored token and start beacon and
// geofence work of src/notifications: `setnotificationbadgejs`, `beaconcheck`,
// `removegeofenceuserdefaults`, `setdevicetoken`, `paypal`, `devicetoken`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::notifications {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::notifications
