#pragma once
// Helpers of the map and pedometer tests: an app whose map hosts point at a
// loopback server, waits on the main loop, and the alerts on screen.

#include <string>
#include <vector>

#include "common/MapHosts.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/LoopbackServer.h"
#include "support/AppWaits.h"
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
