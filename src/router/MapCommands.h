#pragma once
// Handlers of the map and pedometer commands, which open the map, directions
// and pedometer screens of src/maps or hand directions to a maps app:
// `maplocation`, `maplocationdirmultiplemaps`, `maplocationdir`,
// `directionlocation`, `directionmapsthirdparty`, `directionmaps`,
// `multiplemaplocationdir`, `pedometer`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::maps {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::maps
