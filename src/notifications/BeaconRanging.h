#pragma once
// The main screen's beacon role: the beacon region of the page's list is
// monitored and ranged; when the last beacon of a ranging report matches an
// entry of the list, its notice is presented at once, at most once per entry's
// interval in hours (or once per stay in range for an interval of 0).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Location.h"

namespace tovimar {

class MainScreenLocation;

// The identifier of the beacon region, the same in every app.
inline constexpr const char* kBeaconRegionIdentifier = "com.tovimar.beaconregion";

class BeaconRanging {
public:
    // Of the main screen the role takes its location (MainScreenLocation): the
    // mode, and the one location manager with the delegate that answers every
    // location manager of the screen.
    explicit BeaconRanging(MainScreenLocation& location) : location_(location) {}

    // The page's beacon list (`beaconcheck`): beacon mode, the list without
    // its last piece, the UUID of its first entry (once), a fresh location
    // manager and the beacon region started.
    void beaconcheck(const std::vector<std::string>& fields);

    // A fresh location manager for beacon mode; the one before stops ranging
    // and monitoring the beacon region, so no two managers report it.
    void startBeaconManager();
    // Builds the beacon region from `beaconUUID` and starts it (beacon mode only).
    void initRegion();
    // Starts ranging the beacon region (region callbacks in beacon mode).
    void startRanging();
    void didRangeBeacons(const std::vector<platform::Beacon>& beacons);
    void callWebservice(const std::string& uuid, const std::string& major, const std::string& minor,
                        const std::string& message, const std::string& status, const std::string& couponIndex,
                        const std::string& selectedPage, const std::string& notifytime);

    // The watched beacon region, the page's beacon list and its UUID.
    const std::optional<platform::BeaconRegion>& beaconRegion() const { return beaconRegion_; }
    const std::vector<std::string>& beaconarray() const { return beaconarray_; }
    const std::string& beaconUUID() const { return beaconUUID_; }
    // Forgets the list and its UUID (the screen's view load).
    void reset();

private:
    std::shared_ptr<platform::LocationManager>& manager();

    MainScreenLocation& location_;
    std::optional<platform::BeaconRegion> beaconRegion_;
    // The busy flag of once-per-stay notices.
    int deviceservice2_ = 0;
    std::vector<std::string> beaconarray_;
    std::string beaconUUID_;
};

}  // namespace tovimar
