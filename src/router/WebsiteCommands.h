#pragma once
// Handlers of the website commands, which put outside sites, code pages and web
// maps into the main screen's website views and close them again:
// `authenticatepls`, `removewebsite`, `websites`, `codepage`, `websitemappage`,
// `authenticatewebsites`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::website {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::website
