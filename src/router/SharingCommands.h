#pragma once
// Handlers of the sharing and social-network account commands: a picture saved
// and offered for sharing, and the social-network login and log-out:
// `coloringbooksu`, `facebooklogout`, `facebooklogin`, `social`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::sharing {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::sharing
