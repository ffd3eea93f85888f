// The handlers of the ad commands. No handler is built yet; each is a function
// of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/AdCommands.h"

namespace tovimar::router::ads {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::ads
