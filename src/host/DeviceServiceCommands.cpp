// Scenario commands for the device services the app starts with: location
// fixes, the location-services switch, the authorisation answer and the
// reachability of the internet.

#include <cstdlib>
#include <sstream>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/services/Location.h"
#include "platform/net/Reachability.h"

namespace tovimar::host {

namespace {

bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && end != text.c_str() && *end == '\0';
}

void addDeviceServiceCommands(Scenario& s) {
    s.addCommand("location", "location LAT LON          the device reports a location fix", [&s](const std::string& rest) {
        std::istringstream in(rest);
        std::string lat, lon, extra;
        in >> lat >> lon >> extra;
        double latitude = 0, longitude = 0;
        if (!parseNumber(lat, latitude) || !parseNumber(lon, longitude) || !extra.empty() || latitude < -90 ||
            latitude > 90 || longitude < -180 || longitude > 180) {
            s.fail("location needs a latitude and a longitude in degrees");
            return false;
        }
        auto& sim = platform::LocationSimulator::current();
        if (!sim.mayLocate()) s.out() << "  location services are off or not allowed; no fix delivered\n";
        sim.deliverFix(latitude, longitude);
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("location-services", "location-services on|off  switch location services", [&s](const std::string& rest) {
        if (rest != "on" && rest != "off") {
            s.fail("location-services needs on or off");
            return false;
        }
        platform::LocationSimulator::current().setServicesEnabled(rest == "on");
        return true;
    });
    s.addCommand("location-permission", "location-permission allow|deny  the user's answer to location requests",
                 [&s](const std::string& rest) {
                     auto& sim = platform::LocationSimulator::current();
                     if (rest == "allow") {
                         sim.setAnswer(std::nullopt);
                         if (sim.status() == platform::AuthorizationStatus::Denied)
                             sim.setStatus(platform::AuthorizationStatus::AuthorizedAlways);
                     } else if (rest == "deny") {
                         sim.setAnswer(platform::AuthorizationStatus::Denied);
                         if (sim.status() != platform::AuthorizationStatus::NotDetermined)
                             sim.setStatus(platform::AuthorizationStatus::Denied);
                     } else {
                         s.fail("location-permission needs allow or deny");
                         return false;
                     }
                     platform::Environment::current().runLoop().runUntilIdle();
                     return true;
                 });
    s.addCommand("internet", "internet on|off           the reachability check finds the internet or not",
                 [&s](const std::string& rest) {
                     if (rest != "on" && rest != "off") {
                         s.fail("internet needs on or off");
                         return false;
                     }
                     platform::Reachability::reachabilityForInternetConnection().setStatus(
                         rest == "on" ? platform::NetworkStatus::ReachableViaWiFi : platform::NetworkStatus::NotReachable);
                     return true;
                 });
}

const HostCommands registration(addDeviceServiceCommands);

}  // namespace

}  // namespace tovimar::host
