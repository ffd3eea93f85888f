#pragma once
// The registry of the command areas' handlers: each area file's `handlers()`
// list, and the handler every row of the command table takes from them. It is
// the one router file that names every area file; the table under the area
// files names none of them, and no area file names this one.

#include <span>
#include <string_view>

#include "router/CommandTable.h"

namespace tovimar::router {

// The handlers of one area file, with the area whose rows they fill.
struct AreaHandlers {
    CommandArea area;
    std::string_view file;
    std::span<const NamedHandler> handlers;
};

// Every area file's handlers.
std::span<const AreaHandlers> areaHandlers();

// The handler `row` takes: the one its area file offers under the row's name
// (its first scheme); none when no file offers one (the command is not built:
// its URL is refused and nothing is done).
CommandHandler handlerOf(const CommandRow& row);

}  // namespace tovimar::router
