#pragma once
// Handlers of the notification-inbox commands, which open the inbox of
// src/notifications with the page's lists merged with the push history:
// `notificationpage`, `refreshandnot`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::inbox {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::inbox
