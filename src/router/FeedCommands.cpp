// The handlers of the feed commands. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/FeedCommands.h"

namespace tovimar::router::feeds {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::feeds
