// The handlers of the notification-inbox commands. No handler is built yet;
// each is a function of this file offered in `handlers()` under its command's
// name, as DeviceCommands.cpp does.

#include "router/InboxCommands.h"

namespace tovimar::router::inbox {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::inbox
