#pragma once
// Handlers of the directory and form-builder commands, which upload the page's
// forms to the builder's server or offer a directory entry for sharing:
// `directoryaddupdatelisting`, `dirctoryform`, `sharedirectory`, `savesetting`,
// `requestservice`, `formbuilder`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::directory {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::directory
