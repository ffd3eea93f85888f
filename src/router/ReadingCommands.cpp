// The handlers of the reading commands. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/ReadingCommands.h"

namespace tovimar::router::reading {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::reading
