#pragma once
// Handlers of the feed commands, which open the feed screens of src/feeds:
// `rssfeed`, `youtubevideo`, `facebookfeed`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::feeds {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::feeds
