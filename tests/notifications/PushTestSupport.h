#pragma once
// Helpers of the push tests: an app whose configuration names the builder's
// service host "svc.example.test", with requests for that host sent to a
// loopback server, and small readers of what the server received.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "common/AppSettings.h"
#include "notifications/SaveDataInTable.h"
#include "platform/services/PushService.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {

// A configuration with the elements the push requests read.
inline std::string pushConfig(const std::string& appId = "10452", const std::string& servernamekulo = "svc",
                              const std::string& reseller = "example.test") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n<appId>" + appId + "</appId>\n<reseller>" + reseller +
           "</reseller>\n<servernamekulo>" + servernamekulo + "</servernamekulo>\n<lang>en</lang>\n</app>\n";
}

// A test app on `device` whose service host is reached at `server`.
inline TestAppOptions pushApp(const LoopbackServer& server, const std::string& config = pushConfig(),
                              const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    o.bundleFiles["www/tovimar.xml"] = config;
    o.settings[settings::kResellerServiceAddress] = server.url("/");
    o.settings[settings::kSoapTimeout] = "5";
    return o;
}

// The push service hands out `hex`; the app registers 5 seconds after launch.
inline void registerWithToken(TestApp& t, const std::string& hex) {
    platform::PushService::current().setDeviceTokenHex(hex);
    t.advance(5);
    settleFetches(t);
}

inline std::optional<int> deliverPush(TestApp& t, const nlohmann::json& payload) {
    auto result = platform::PushService::current().deliver(payload);
    t.runUntilIdle();
    return result;
}

// The SOAP envelope as the builder's server expects it, around `operation`.
inline std::string expectedEnvelope(const std::string& operation) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope \n"
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" \n"
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" \n"
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" \n"
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" \n"
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"> \n"
           "<SOAP-ENV:Body> \n" +
           operation +
           " \n"
           "</SOAP-ENV:Body> \n"
           "</SOAP-ENV:Envelope>";
}

// The token store of the running app (the app delegate's).
inline SaveDataInTable tokenStore(TestApp& t) { return SaveDataInTable(t.appDelegate().managedObjectContext()); }

// The device identifier of the test devices (their vendor identifier).
inline const char* kDeviceId = "6D1A3F0C-2B4E-4F7A-9C1D-0E5B8A7C3D21";

}  // namespace tovimar::test
