/*
 * Reads each map host from its settings key, falling back to a fixed public host.
 */
#include "common/MapHosts.h"

#include "common/AppSettings.h"

namespace tovimar::settings {

std::string mapsWebHost() { return value(kMapsWebHost, "maps.google.com"); }
std::string mapsSystemHost() { return value(kMapsSystemHost, "maps.apple.com"); }

}  // namespace tovimar::settings
