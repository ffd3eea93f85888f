#pragma once
// Handlers of the menu-screen command, which opens the in-app web page screen
// of src/menu: `zopim`; and the pure parse of its command.

#include <optional>
#include <span>

#include "menu/Websites.h"
#include "router/CommandTable.h"

namespace tovimar::router::menu {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// `zopim`: the page's address and its title, both as sent. None without two fields.
std::optional<Websites::Launch> parseZopim(const ParsedCommand& parsed);

}  // namespace tovimar::router::menu
