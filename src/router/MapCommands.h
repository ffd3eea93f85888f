#pragma once
// Handlers of the map and pedometer commands, which open the map, directions
// and pedometer screens of src/maps or hand directions to a maps app:
// `maplocation`, `maplocationdirmultiplemaps`, `maplocationdir`,
// `directionlocation`, `directionmapsthirdparty`, `directionmaps`,
// `multiplemaplocationdir`, `pedometer`; and the pure parses of the commands
// that open a screen, from the command's fields to the screen's Launch.

#include <optional>
#include <span>
#include <string>

#include "maps/DirectionMap/directionViewController.h"
#include "maps/MapClasses/MapWithRoutesViewController.h"
#include "maps/MapClasses/currentLocationViewController.h"
#include "maps/OpenMapViewController.h"
#include "router/CommandTable.h"

namespace tovimar::router::maps {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// The places map's openings. Each sets only the values its command gives, so
// the reused screen keeps the others; none sets the page web view, which the
// handler adds. No value when the payload has fewer fields than the command
// reads.
//
// `maplocation` (one place, mode -2): latitude, longitude, the app name and
// the place's name decoded, the share flag as carried; without a fourth field
// the place is named `noAddress`, without a fifth the share flag is `noShareFlag`
// (the handler gives the localized "Current Location" and "FromOther").
std::optional<currentLocationViewController::Launch> parseMapLocation(const ParsedCommand& parsed,
                                                                      const std::string& noAddress,
                                                                      const std::string& noShareFlag);
// `maplocationdir` (a pin list): the lists and the app name as carried; the
// mode only from a sixth field.
std::optional<currentLocationViewController::Launch> parseMapLocationDir(const ParsedCommand& parsed);
// `multiplemaplocationdir` (a directory pin list, mode -1): the titles and the
// app name decoded, the rest as carried; the list's origin only from a seventh field.
std::optional<currentLocationViewController::Launch> parseMultipleMapLocationDir(const ParsedCommand& parsed);

// `maplocationdirmultiplemaps` (the web map of one point): fields 0, 1, 3 and 4 as carried.
std::optional<OpenMapViewController::Launch> parseMapLocationDirMultipleMaps(const ParsedCommand& parsed);
// `directionlocation` (the route from the user's position): fields 0 to 2 as carried.
std::optional<MapWithRoutesViewController::Launch> parseDirectionLocation(const ParsedCommand& parsed);
// `directionmaps` (the directions screen): the start from fields 2 and 3, the
// address after the first "q=" of field 0 (up to a second one; empty without
// one), the app name from field 6, all as carried.
std::optional<directionViewController::Launch> parseDirectionMaps(const ParsedCommand& parsed);

}  // namespace tovimar::router::maps
