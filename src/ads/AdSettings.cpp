/*
 * Reads each ad-network value from the shared settings, falling back to the built-in default. Only
 * two values get extra shaping: the server loses its trailing slashes, and the host list is split
 * at commas.
 */
#include "ads/AdSettings.h"

#include "common/AppSettings.h"

namespace tovimar::ads::settings {

using tovimar::settings::value;

std::string adServer() {
    // The request path starts with "/": a server written with a closing "/" gets no second one.
    std::string server = value(kAdServer, "http://ads.tovimar.com");
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}
std::string publicIpPage() { return value(kPublicIpPage, "http://checkip.tovimar.com/cgi-bin/check_ip.cgi"); }
std::string publisherId() { return value(kPublisherId, "5e0a7d21b46f09c8e3d27a5b1c90f6e4"); }

std::vector<std::string> deviceSupportedHosts() {
    std::string list = value(kDeviceSupportedHosts, "maps.google.com,www.youtube.com,itunes.apple.com,phobos.apple.com");
    std::vector<std::string> hosts;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        // Empty pieces are dropped and nothing is trimmed, so "a,,b," gives {"a", "b"} while " b"
        // keeps its blank.
        if (comma > start) hosts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return hosts;
}

std::string defaultLatitude() { return value(kDefaultLatitude, "37.785834"); }
std::string defaultLongitude() { return value(kDefaultLongitude, "-122.406417"); }
std::string defaultAddress() { return value(kDefaultAddress, "San Francisco, CA, United States"); }

}  // namespace tovimar::ads::settings
