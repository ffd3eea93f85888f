// The handlers of the website commands. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/WebsiteCommands.h"

namespace tovimar::router::website {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::website
