// The handlers of the map and pedometer commands. No handler is built yet; each
// is a function of this file offered in `handlers()` under its command's name,
// as DeviceCommands.cpp does.

#include "router/MapCommands.h"

namespace tovimar::router::maps {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::maps
