// The handlers of the notification and device-token commands. No handler is
// built yet; each is a function of this file offered in `handlers()` under its
// command's name, as DeviceCommands.cpp does.

#include "router/NotificationCommands.h"

namespace tovimar::router::notifications {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::notifications
