#pragma once
// The hosts of the map services, from the settings object: the web maps
// service (route requests, map and directions pages) and the system maps
// service (share links, the directions fallback).

#include <string>

namespace tovimar::settings {

inline constexpr const char* kMapsWebHost = "maps.webHost";
inline constexpr const char* kMapsSystemHost = "maps.systemHost";

std::string mapsWebHost();
std::string mapsSystemHost();

}  // namespace tovimar::settings
