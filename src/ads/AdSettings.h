#pragma once
// The outside hosts and fixed values of the builder's ad network, from the one
// settings object with the app's own defaults, so tests and the host can point
// them at loopback servers.

#include <string>
#include <vector>

namespace tovimar::ads::settings {

// The ad server: a whole address ("http://host[:port]"), to which the request
// path is appended.
inline constexpr const char* kAdServer = "ads.server";
// The public-IP check page (a whole address).
inline constexpr const char* kPublicIpPage = "ads.publicIpPage";
// The publisher id the three ad hosts send.
inline constexpr const char* kPublisherId = "ads.publisherId";
// The web hosts whose plain http addresses the system opens instead of the ad
// browser (maps, video, the app store's two hosts), separated by commas.
inline constexpr const char* kDeviceSupportedHosts = "ads.deviceSupportedHosts";
// The coordinates and address sent until a location fix arrives.
inline constexpr const char* kDefaultLatitude = "ads.defaultLatitude";
inline constexpr const char* kDefaultLongitude = "ads.defaultLongitude";
inline constexpr const char* kDefaultAddress = "ads.defaultAddress";

std::string adServer();
std::string publicIpPage();
std::string publisherId();
std::vector<std::string> deviceSupportedHosts();
std::string defaultLatitude();
std::string defaultLongitude();
std::string defaultAddress();

}  // namespace tovimar::ads::settings
