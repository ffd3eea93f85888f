// The handlers of the sharing and social-network account commands: a picture
// saved and offered for sharing. No handler is built yet; each is a function of
// this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/SharingCommands.h"

namespace tovimar::router::sharing {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::sharing
