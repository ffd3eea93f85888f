#pragma once
// Handlers of the reading commands, which open the PDF and e-book screens of
// src/reading, unpack e-books, answer bookmarks and buy newsstand editions:
// `pdf`, `readerpdf`, `inappnewstand`, `epubreaderotheurl`, `epubreaderrrr`,
// `epubreaderrrrnewstand`, `epubreaderrrrnewstandopen`, `epubreader`,
// `bookmarkreader`, `epubdatabase`, `databasedeletebookmark`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::reading {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::reading
