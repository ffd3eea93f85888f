// Scenario commands for the device services the app starts with: location
// fixes, the location-services switch, the authorisation answer and the
// reachability of the internet.

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/net/Reachability.h"
#include "platform/services/Location.h"

namespace tovimar::host {

namespace {

bool location(Scenario& s, const Arguments& args) {
    // Both words are read before the count is checked; the condition then refuses any count but
    // two, and any value out of range, as with 'location 91 0'.
    auto latitude = parseNumber(args[0]);
    auto longitude = parseNumber(args[1]);
    if (args.size() != 2 || !latitude || !longitude || *latitude < -90 || *latitude > 90 || *longitude < -180 ||
        *longitude > 180) {
        s.fail("location needs a latitude and a longitude in degrees");
        return false;
    }
    auto& sim = platform::LocationSimulator::current();
    // The fix is handed to the simulator all the same; the line only notes in the transcript that
    // no fix is delivered.
    if (!sim.mayLocate()) s.out() << "  location services are off or not allowed; no fix delivered\n";
    sim.deliverFix(*latitude, *longitude);
    settle();
    return true;
}

bool locationServices(Scenario& s, const Arguments& args) {
    auto on = onOff(args.text());
    if (!on) {
        s.fail("location-services needs on or off");
        return false;
    }
    platform::LocationSimulator::current().setServicesEnabled(*on);
    return true;
}

bool locationPermission(Scenario& s, const Arguments& args) {
    auto& sim = platform::LocationSimulator::current();
    const std::string answer = args.text();
    // allow clears the stored answer and lifts only a Denied status to AuthorizedAlways; deny
    // stores Denied as the answer and sets the status to Denied only once it is decided, so a
    // NotDetermined status stays as it is for the app's next request.
    if (answer == "allow") {
        sim.setAnswer(std::nullopt);
        if (sim.status() == platform::AuthorizationStatus::Denied)
            sim.setStatus(platform::AuthorizationStatus::AuthorizedAlways);
    } else if (answer == "deny") {
        sim.setAnswer(platform::AuthorizationStatus::Denied);
        if (sim.status() != platform::AuthorizationStatus::NotDetermined)
            sim.setStatus(platform::AuthorizationStatus::Denied);
    } else {
        s.fail("location-permission needs allow or deny");
        return false;
    }
    settle();
    return true;
}

bool internet(Scenario& s, const Arguments& args) {
    auto on = onOff(args.text());
    if (!on) {
        s.fail("internet needs on or off");
        return false;
    }
    // on reads as reachable over WiFi, off as not reachable; like location-services, this line
    // does not settle.
    platform::Reachability::reachabilityForInternetConnection().setStatus(
        *on ? platform::NetworkStatus::ReachableViaWiFi : platform::NetworkStatus::NotReachable);
    return true;
}

// Built at static initialisation, this appends the commands to the host's list, from which
// addRegisteredCommands fills each scenario.
const HostCommands registration{
    {"location", "location LAT LON          the device reports a location fix", &location},
    {"location-services", "location-services on|off  switch location services", &locationServices},
    {"location-permission", "location-permission allow|deny  the user's answer to location requests",
     &locationPermission},
    {"internet", "internet on|off           the reachability check finds the internet or not", &internet},
};

}  // namespace

}  // namespace tovimar::host
