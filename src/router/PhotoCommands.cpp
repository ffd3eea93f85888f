// The handlers of the photo commands. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/PhotoCommands.h"

namespace tovimar::router::photos {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::photos
