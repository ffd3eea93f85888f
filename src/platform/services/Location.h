#pragma once
// Location services, simulated: location managers with a delegate, desired
// accuracy, updates started and stopped, authorisation requests, and circular
// region monitoring. There is no receiver here, so the host and the tests feed
// the simulator: a fix, the location-services switch, the answer to an
// authorisation request. Monitored regions belong to the app, as on a device:
// every manager of the app sees the same list.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/text/Uuid.h"

namespace platform {

class StoreFile;

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

struct Location {
    Coordinate coordinate;
    double altitude = 0;
    double horizontalAccuracy = 5;  // metres
    double timestamp = 0;           // run-loop time of the fix
};

// Distance in metres between two points on the earth's surface (great circle).
double distanceInMeters(const Coordinate& a, const Coordinate& b);

struct CircularRegion {
    std::string identifier;
    Coordinate center;
    double radius = 0;  // metres
    bool notifyOnEntry = true;
    bool notifyOnExit = true;
    bool containsCoordinate(const Coordinate& c) const;
    bool operator==(const CircularRegion&) const = default;
};

// A beacon as a ranging report lists it.
enum class Proximity { Unknown, Immediate, Near, Far };
struct Beacon {
    Uuid proximityUUID;
    int major = 0;
    int minor = 0;
    Proximity proximity = Proximity::Near;
};

// The beacons of one proximity UUID, optionally narrowed to a major and minor.
struct BeaconRegion {
    std::string identifier;
    Uuid proximityUUID;
    std::optional<int> major;
    std::optional<int> minor;
    bool notifyOnEntry = true;
    bool notifyOnExit = true;
    bool matches(const Beacon& beacon) const;
    bool operator==(const BeaconRegion&) const = default;
};

// Either kind of region, as the region callbacks of the app's screens take them.
using Region = std::variant<CircularRegion, BeaconRegion>;
const std::string& regionIdentifier(const Region& region);

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };
enum class RegionState { Unknown, Inside, Outside };

// Desired accuracies, in metres; "best" is a marker below every real distance.
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyKilometer = 1000;

// Error codes of the location domain.
namespace location_error {
constexpr int LocationUnknown = 0;
constexpr int Denied = 1;
constexpr int Network = 2;
}  // namespace location_error

struct LocationError {
    int code = location_error::LocationUnknown;
    std::string description;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // New fixes, oldest first. The default hands the last one to the older
    // callback below with the fix before it, as the platform does for delegates
    // that only know the older callback.
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations);
    virtual void didUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                     const std::optional<Location>& oldLocation) {}
    virtual void didFailWithError(LocationManager& manager, const LocationError& error) {}
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) {}
    virtual void didStartMonitoringForRegion(LocationManager& manager, const CircularRegion& region) {}
    virtual void monitoringDidFailForRegion(LocationManager& manager, const CircularRegion& region,
                                            const LocationError& error) {}
    virtual void didEnterRegion(LocationManager& manager, const CircularRegion& region) {}
    virtual void didExitRegion(LocationManager& manager, const CircularRegion& region) {}
    virtual void didDetermineState(LocationManager& manager, RegionState state, const CircularRegion& region) {}
    // The same four for beacon regions.
    virtual void didStartMonitoringForBeaconRegion(LocationManager& manager, const BeaconRegion& region) {}
    virtual void didEnterBeaconRegion(LocationManager& manager, const BeaconRegion& region) {}
    virtual void didExitBeaconRegion(LocationManager& manager, const BeaconRegion& region) {}
    virtual void didDetermineStateForBeaconRegion(LocationManager& manager, RegionState state,
                                                  const BeaconRegion& region) {}
    // A ranging report of a region this manager ranges: the beacons of the
    // region in range, in the report's order (empty when none is in range).
    virtual void didRangeBeacons(LocationManager& manager, const std::vector<Beacon>& beacons,
                                 const BeaconRegion& region) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // Managers are made through create(), so the simulator can reach them.
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    void setDelegate(std::weak_ptr<LocationManagerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

    double desiredAccuracy = kLocationAccuracyBest;
    double distanceFilter = -1;  // none
    bool pausesLocationUpdatesAutomatically = true;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool updatingLocation() const { return updating_; }
    // The last fix this manager received.
    const std::optional<Location>& location() const { return last_; }

    // Whether this system offers the authorisation requests (from system version 8.0).
    bool respondsToAuthorizationRequests() const;
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();
    // What this manager asked for, in order ("whenInUse", "always").
    const std::vector<std::string>& authorizationRequests() const { return requests_; }

    // Region monitoring. Starting a region whose identifier is already monitored
    // replaces it. The delegate hears didStartMonitoringForRegion on the next turn.
    void startMonitoringForRegion(const CircularRegion& region);
    void stopMonitoringForRegion(const CircularRegion& region);
    // The app's monitored regions (shared by all its managers).
    std::vector<CircularRegion> monitoredRegions() const;
    // Whether `region`, as it is, is among them: looked up by its identifier,
    // not by a walk through the list.
    bool monitorsRegion(const CircularRegion& region) const;
    double maximumRegionMonitoringDistance() const { return 400000; }

    // Beacon regions: monitored app-wide like circular ones (entry and exit go
    // to every manager's delegate); ranged by this manager alone.
    void startMonitoringForBeaconRegion(const BeaconRegion& region);
    void stopMonitoringForBeaconRegion(const BeaconRegion& region);
    std::vector<BeaconRegion> monitoredBeaconRegions() const;
    void startRangingBeaconsInRegion(const BeaconRegion& region);
    void stopRangingBeaconsInRegion(const BeaconRegion& region);
    const std::vector<BeaconRegion>& rangedRegions() const { return ranged_; }

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

private:
    LocationManager() = default;
    friend class LocationSimulator;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool updating_ = false;
    std::optional<Location> last_;
    std::vector<std::string> requests_;
    std::vector<BeaconRegion> ranged_;
};

// The environment's location services. The host and the tests drive it.
class LocationSimulator {
public:
    // The monitored regions belong to the device, not to one run of the app:
    // they are kept in the sandbox and are there again after a relaunch.
    LocationSimulator();
    ~LocationSimulator();
    static LocationSimulator& current();

    bool servicesEnabled() const { return servicesEnabled_; }
    void setServicesEnabled(bool on) { servicesEnabled_ = on; }
    AuthorizationStatus status() const { return status_; }
    // Sets the status now and tells every manager's delegate on the next turn.
    void setStatus(AuthorizationStatus status);
    // The user's answer to the next authorisation request (by default the user
    // grants what was asked for).
    void setAnswer(std::optional<AuthorizationStatus> answer) { answer_ = answer; }

    // A fix: every manager that is updating receives it (while location services
    // are on and the app may use them), then the monitored regions are checked and
    // entries and exits are reported to every manager's delegate.
    void deliverFix(double latitude, double longitude, double horizontalAccuracy = 5);
    // An error to every manager that is updating.
    void deliverError(const LocationError& error);

    const std::vector<CircularRegion>& monitoredRegions() const { return circles_.regions; }
    const std::vector<BeaconRegion>& monitoredBeaconRegions() const { return beacons_.regions; }
    // The monitored region with `identifier`, none when there is none.
    const CircularRegion* monitoredRegion(const std::string& identifier) const { return circles_.find(identifier); }
    // A ranging report: the beacons in range now, in the order the receiver
    // lists them (empty: none). Entries into and exits from the monitored beacon
    // regions go to every manager's delegate first, then every ranging manager
    // hears the beacons of each region it ranges.
    void deliverBeacons(const std::vector<Beacon>& beacons);
    // Managers alive now.
    std::vector<std::shared_ptr<LocationManager>> managers() const;
    // Every authorisation request of the app, in order ("whenInUse", "always").
    const std::vector<std::string>& authorizationRequests() const { return requests_; }
    // Whether the app may use location now.
    bool mayLocate() const;

private:
    friend class LocationManager;
    void add(const std::shared_ptr<LocationManager>& m);
    void request(LocationManager& m, AuthorizationStatus wanted, const char* name);
    void startMonitoring(LocationManager& m, const CircularRegion& region);
    void stopMonitoring(const CircularRegion& region);
    void startMonitoring(LocationManager& m, const BeaconRegion& region);
    void stopMonitoring(const BeaconRegion& region);
    std::string renderRegions() const;
    void loadRegions(const std::string& bytes);

    bool servicesEnabled_ = true;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    std::optional<AuthorizationStatus> answer_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
    // One kind of monitored region: the regions in the order they were first
    // started, the state of each, and where each identifier stands (its first
    // region, should a store written otherwise hold it twice), so that a start
    // or a look-up does not walk the list.
    template <class R>
    struct Monitored {
        std::vector<R> regions;
        std::vector<RegionState> states;
        std::unordered_map<std::string, std::size_t> positions;
        const R* find(const std::string& identifier) const {
            auto it = positions.find(identifier);
            return it == positions.end() ? nullptr : &regions[it->second];
        }
        // Adds `region`, or replaces the one with its identifier; either way
        // its state is unknown again.
        void keep(const R& region);
        // Adds `region` after the others, as read from the store.
        void append(const R& region);
        // Removes the region with `identifier`; whether there was one.
        bool drop(const std::string& identifier);
    };
    Monitored<CircularRegion> circles_;
    Monitored<BeaconRegion> beacons_;
    std::vector<std::string> requests_;
    std::unique_ptr<StoreFile> store_;
};

}  // namespace platform
