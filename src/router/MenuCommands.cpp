// The handlers of the menu-screen command. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/MenuCommands.h"

namespace tovimar::router::menu {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::menu
