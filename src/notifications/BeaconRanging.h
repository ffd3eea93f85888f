#pragma once
// The main screen's beacon role: the beacon region of the page's list is
// monitored and ranged; when the last beacon of a ranging report matches an
// entry of the list, its notice is presented at once, at most once per entry's
// interval in hours (or once per stay in range for an interval of 0).

#include <memory>
#include <string>
#include <vector>

#include "platform/services/Location.h"

namespace tovimar {

class MainViewController;

// The identifier of the beacon region, the same in every app.
inline constexpr const char* kBeaconRegionIdentifier = "com.tovimar.beaconregion";

class BeaconRanging {
public:
    // `manager` is the screen's `_locationManager`; `delegate` answers every
    // location manager of the screen.
    BeaconRanging(MainViewController& screen, std::shared_ptr<platform::LocationManager>& manager,
                  std::weak_ptr<platform::LocationManagerDelegate> delegate)
        : screen_(screen), manager_(manager), delegate_(std::move(delegate)) {}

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

private:
    MainViewController& screen_;
    std::shared_ptr<platform::LocationManager>& manager_;
    std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};

}  // namespace tovimar
