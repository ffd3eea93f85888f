#pragma once
// The app of the map and pedometer tests: its map hosts point at a loopback
// server (or a test name). Brings in the loopback server and the app waits and
// alert titles that the tests use with it.

#include <string>

#include "common/MapHosts.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {

// An app whose web maps and system maps hosts are `server`.
inline TestAppOptions mapsApp(const LoopbackServer* server = nullptr, const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    o.sampleBundle = false;
    const std::string host = server ? "127.0.0.1:" + std::to_string(server->port()) : "maps.test";
    o.settings[settings::kMapsWebHost] = host;
    o.settings[settings::kMapsSystemHost] = "sysmaps.test";
    return o;
}

}  // namespace tovimar::test
