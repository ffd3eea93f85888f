#pragma once
// Handlers of the menu-screen command, which opens the in-app web page screen
// of src/menu: `zopim`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::menu {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::menu
