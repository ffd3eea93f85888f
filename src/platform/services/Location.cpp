/*
 * Simulates location services. LocationManagers are made by create() and registered weakly with
 * the environment's LocationSimulator. Managers forward authorization and monitoring calls to the
 * simulator, but keep their own ranged beacon regions. The simulator holds the authorization
 * status and one monitored list each for circular and beacon regions, shared by all managers and
 * persisted to MonitoredRegions.json through a StoreFile. The host drives it with deliverFix,
 * deliverError and deliverBeacons, which call delegates at once. Authorization changes and
 * start-monitoring confirmations are posted to the next run-loop turn.
 */
#include "platform/services/Location.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/services/Device.h"
#include "platform/text/Json.h"

namespace platform {

namespace {

// Adds `region` to `list`, or replaces the one with its identifier; its index.
template <class R>
std::size_t keepById(std::vector<R>& list, const R& region) {
    // Regions are matched by identifier only; a replaced region keeps its position.
    auto it = std::find_if(list.begin(), list.end(), [&](const R& r) { return r.identifier == region.identifier; });
    if (it != list.end()) {
        *it = region;
        return static_cast<std::size_t>(it - list.begin());
    }
    list.push_back(region);
    return list.size() - 1;
}

}  // namespace

// Haversine great-circle distance on a sphere of radius 6371 km. For example, two points one
// degree of latitude apart give dLat ≈ 0.017453 and h ≈ 7.615e-5, so the result is 2 · 6371000 ·
// 0.0087266 ≈ 111195 m.
double distanceInMeters(const Coordinate& a, const Coordinate& b) {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    constexpr double kEarthRadius = 6371000.0;
    double dLat = (b.latitude - a.latitude) * kRad;
    double dLon = (b.longitude - a.longitude) * kRad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

// The boundary is inclusive: a coordinate exactly `radius` metres away counts as inside.
bool CircularRegion::containsCoordinate(const Coordinate& c) const { return distanceInMeters(center, c) <= radius; }

void LocationManagerDelegate::didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
    if (locations.empty()) return;
    std::optional<Location> old;
    // The old location is the one before last, and only when the batch has at least two; an empty
    // batch reports nothing.
    if (locations.size() > 1) old = locations[locations.size() - 2];
    didUpdateToLocation(manager, locations.back(), old);
}

bool BeaconRegion::matches(const Beacon& beacon) const {
    // The UUID must always be equal, while an unset major or minor matches any beacon value.
    return beacon.proximityUUID == proximityUUID && (!major || *major == beacon.major) &&
           (!minor || *minor == beacon.minor);
}

const std::string& regionIdentifier(const Region& region) {
    return std::visit([](const auto& r) -> const std::string& { return r.identifier; }, region);
}

// ---- LocationManager ----

std::shared_ptr<LocationManager> LocationManager::create() {
    // Registration is weak, so the simulator never keeps a manager alive; it only lets fixes and
    // region events reach it.
    std::shared_ptr<LocationManager> m(new LocationManager());
    LocationSimulator::current().add(m);
    return m;
}

LocationManager::~LocationManager() = default;

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    auto& sim = LocationSimulator::current();
    // Before authorisation requests existed, starting updates asked the user.
    if (!respondsToAuthorizationRequests() && sim.status() == AuthorizationStatus::NotDetermined)
        sim.request(*this, AuthorizationStatus::AuthorizedAlways, nullptr);
}

void LocationManager::stopUpdatingLocation() { updating_ = false; }

// Requests are honoured only from system version 8.0.
bool LocationManager::respondsToAuthorizationRequests() const { return Device::current().systemVersionNumber() >= 8.0; }

void LocationManager::requestWhenInUseAuthorization() {
    // On older systems the request is ignored completely, and not even recorded.
    if (!respondsToAuthorizationRequests()) return;
    LocationSimulator::current().request(*this, AuthorizationStatus::AuthorizedWhenInUse, "whenInUse");
}

void LocationManager::requestAlwaysAuthorization() {
    if (!respondsToAuthorizationRequests()) return;
    LocationSimulator::current().request(*this, AuthorizationStatus::AuthorizedAlways, "always");
}

void LocationManager::startMonitoringForRegion(const CircularRegion& region) {
    LocationSimulator::current().startMonitoring(*this, region);
}

void LocationManager::stopMonitoringForRegion(const CircularRegion& region) {
    LocationSimulator::current().stopMonitoring(region);
}

// The list is the simulator's, so every manager in the environment sees the same monitored
// regions.
std::vector<CircularRegion> LocationManager::monitoredRegions() const {
    return LocationSimulator::current().monitoredRegions();
}

bool LocationManager::monitorsRegion(const CircularRegion& region) const {
    const CircularRegion* monitored = LocationSimulator::current().monitoredRegion(region.identifier);
    // True only when the stored region with this identifier compares equal to the argument, not
    // just when it shares the identifier.
    return monitored && *monitored == region;
}

void LocationManager::startMonitoringForBeaconRegion(const BeaconRegion& region) {
    LocationSimulator::current().startMonitoring(*this, region);
}

void LocationManager::stopMonitoringForBeaconRegion(const BeaconRegion& region) {
    LocationSimulator::current().stopMonitoring(region);
}

std::vector<BeaconRegion> LocationManager::monitoredBeaconRegions() const {
    return LocationSimulator::current().monitoredBeaconRegions();
}

// Ranged regions belong to this manager alone and are replaced by identifier.
void LocationManager::startRangingBeaconsInRegion(const BeaconRegion& region) { keepById(ranged_, region); }

void LocationManager::stopRangingBeaconsInRegion(const BeaconRegion& region) {
    // Only the identifier is compared; the other fields of `region` are ignored.
    std::erase_if(ranged_, [&](const BeaconRegion& r) { return r.identifier == region.identifier; });
}

bool LocationManager::locationServicesEnabled() { return LocationSimulator::current().servicesEnabled(); }

AuthorizationStatus LocationManager::authorizationStatus() { return LocationSimulator::current().status(); }

// ---- LocationSimulator ----

namespace {

// Moves each region of a monitored list to its state now (`inside(region)`)
// and calls `tell(region, entered)` for an entry or exit the region asked to
// hear. A region's first answer counts only when it is inside. The list may
// change inside a callback, so each region is looked up again by identifier.
template <class List, class Inside, class Tell>
void updateRegionStates(List& list, Inside inside, Tell tell) {
    // The loop walks a copy, so regions added by a callback are not visited in this pass.
    const auto regions = list.regions;
    for (const auto& region : regions) {
        auto position = list.positions.find(region.identifier);
        if (position == list.positions.end()) continue;
        const std::size_t index = position->second;
        const bool entered = inside(region);
        RegionState now = entered ? RegionState::Inside : RegionState::Outside;
        RegionState before = list.states[index];
        list.states[index] = now;
        // Cases: Unknown to Outside is silent; Unknown to Inside is an entry; Inside to Outside is
        // an exit; an unchanged state reports nothing.
        if (now == before || (before == RegionState::Unknown && !entered)) continue;
        // The new state was already stored above, so a region that does not want an event still
        // tracks where it is.
        if ((entered && !region.notifyOnEntry) || (!entered && !region.notifyOnExit)) continue;
        tell(region, entered);
    }
}

}  // namespace

LocationSimulator::LocationSimulator() {
    auto& env = Environment::current();
    // The sandbox made Library; a store's write makes its folder when it is missing.
    store_ = std::make_unique<StoreFile>(
        env.sandbox().library() / "MonitoredRegions.json", [this] { return renderRegions(); }, &env.runLoop());
    // Loaded regions start Unknown, so the first fix inside one of them reports an entry.
    if (auto bytes = store_->read()) loadRegions(*bytes);
}

LocationSimulator::~LocationSimulator() = default;

template <class R>
void LocationSimulator::Monitored<R>::keep(const R& region) {
    auto [position, added] = positions.emplace(region.identifier, regions.size());
    // emplace never overwrites an existing entry, so an existing identifier is updated in place
    // below.
    if (added) {
        regions.push_back(region);
        states.push_back(RegionState::Unknown);
        return;
    }
    regions[position->second] = region;
    // Re-monitoring resets the state to Unknown, so the next fix inside reports an entry again
    // even if it was already inside.
    states[position->second] = RegionState::Unknown;
}

template <class R>
void LocationSimulator::Monitored<R>::append(const R& region) {
    // Used when loading; unlike keep(), it never looks for an existing entry to replace.
    positions.emplace(region.identifier, regions.size());
    regions.push_back(region);
    states.push_back(RegionState::Unknown);
}

template <class R>
bool LocationSimulator::Monitored<R>::drop(const std::string& identifier) {
    auto position = positions.find(identifier);
    // Returns false when the identifier is not monitored, which lets callers skip rewriting the
    // store.
    if (position == positions.end()) return false;
    const auto index = static_cast<std::ptrdiff_t>(position->second);
    regions.erase(regions.begin() + index);
    states.erase(states.begin() + index);
    // The regions after it moved up by one.
    positions.clear();
    for (std::size_t i = 0; i < regions.size(); ++i) positions.emplace(regions[i].identifier, i);
    return true;
}

std::string LocationSimulator::renderRegions() const {
    nlohmann::json circles = nlohmann::json::array(), beacons = nlohmann::json::array();
    for (const auto& r : circles_.regions)
        circles.push_back({{"identifier", r.identifier},
                           {"latitude", r.center.latitude},
                           {"longitude", r.center.longitude},
                           {"radius", r.radius},
                           {"entry", r.notifyOnEntry},
                           {"exit", r.notifyOnExit}});
    for (const auto& r : beacons_.regions) {
        nlohmann::json b = {{"identifier", r.identifier},
                            {"uuid", r.proximityUUID.uuidString()},
                            {"entry", r.notifyOnEntry},
                            {"exit", r.notifyOnExit}};
        // major and minor are written only when set, so an unset one stays a wildcard after a
        // reload.
        if (r.major) b["major"] = *r.major;
        if (r.minor) b["minor"] = *r.minor;
        beacons.push_back(std::move(b));
    }
    return nlohmann::json{{"circular", circles}, {"beacon", beacons}}.dump();
}

// A damaged store loses the entries it cannot read, never the app.
void LocationSimulator::loadRegions(const std::string& bytes) {
    auto doc = parseJsonOrNull(bytes);
    // A document that is not an object is ignored, and both lists stay empty.
    if (!doc.is_object()) return;
    for (const auto& c : storedList(doc, "circular")) {
        if (!c.is_object()) continue;
        CircularRegion r;
        // A missing or mistyped field skips that entry only.
        if (!storedField(c, "identifier", r.identifier) || !storedField(c, "latitude", r.center.latitude) ||
            !storedField(c, "longitude", r.center.longitude) || !storedField(c, "radius", r.radius) ||
            !storedField(c, "entry", r.notifyOnEntry) || !storedField(c, "exit", r.notifyOnExit))
            continue;
        circles_.append(r);
    }
    for (const auto& b : storedList(doc, "beacon")) {
        if (!b.is_object()) continue;
        std::string uuidText;
        int major = 0, minor = 0;
        BeaconRegion r;
        if (!storedField(b, "uuid", uuidText) || !storedField(b, "identifier", r.identifier) ||
            !storedField(b, "major", major) || !storedField(b, "minor", minor) ||
            !storedField(b, "entry", r.notifyOnEntry) || !storedField(b, "exit", r.notifyOnExit))
            continue;
        auto uuid = Uuid::parse(uuidText);
        // A UUID text that does not parse skips the entry.
        if (!uuid) continue;
        r.proximityUUID = *uuid;
        // major and minor are set only when the entry has them.
        if (b.contains("major")) r.major = major;
        if (b.contains("minor")) r.minor = minor;
        beacons_.append(r);
    }
}

LocationSimulator& LocationSimulator::current() { return Environment::current().service<LocationSimulator>(); }

void LocationSimulator::add(const std::shared_ptr<LocationManager>& m) {
    // Expired managers are pruned on each add.
    std::erase_if(managers_, [](const std::weak_ptr<LocationManager>& w) { return w.expired(); });
    managers_.push_back(m);
}

std::vector<std::shared_ptr<LocationManager>> LocationSimulator::managers() const {
    // Strong references taken here keep each manager alive while its delegate is called.
    std::vector<std::shared_ptr<LocationManager>> out;
    for (const auto& w : managers_)
        if (auto m = w.lock()) out.push_back(std::move(m));
    return out;
}

bool LocationSimulator::mayLocate() const {
    // Needs services enabled and an authorized status, either always or when in use. Any other
    // status drops fixes and beacons.
    return servicesEnabled_ &&
           (status_ == AuthorizationStatus::AuthorizedAlways || status_ == AuthorizationStatus::AuthorizedWhenInUse);
}

void LocationSimulator::setStatus(AuthorizationStatus status) {
    status_ = status;
    // The targets are taken at call time: managers made later do not hear this change, and ones
    // gone by the next turn are skipped. Delegates are told even when the status did not change.
    std::vector<std::weak_ptr<LocationManager>> targets(managers_.begin(), managers_.end());
    RunLoop::main().post([targets, status] {
        for (const auto& w : targets)
            if (auto m = w.lock())
                if (auto d = m->delegate()) d->didChangeAuthorizationStatus(*m, status);
    });
}

void LocationSimulator::request(LocationManager& m, AuthorizationStatus wanted, const char* name) {
    if (name) {
        // Names are recorded on both the manager and the simulator even when the status is already
        // decided.
        m.requests_.emplace_back(name);
        requests_.emplace_back(name);
    }
    // The user is asked once; later requests change nothing.
    if (status_ != AuthorizationStatus::NotDetermined) return;
    // A preset answer_ from the host takes the place of the status that was asked for.
    setStatus(answer_.value_or(wanted));
}

void LocationSimulator::deliverFix(double latitude, double longitude, double horizontalAccuracy) {
    // Without permission the whole fix is dropped, including the region checks.
    if (!mayLocate()) return;
    Location fix;
    fix.coordinate = {latitude, longitude};
    fix.horizontalAccuracy = horizontalAccuracy;
    fix.timestamp = RunLoop::main().now();
    auto all = managers();
    for (const auto& m : all) {
        // Managers that are not updating neither hear the fix nor update last_.
        if (!m->updating_) continue;
        std::vector<Location> locations;
        if (m->last_) locations.push_back(*m->last_);
        // Each updating manager gets its previous fix and then the new one. For fixes A then B,
        // the second delivery passes [A, B], so didUpdateLocations reports A as the old location.
        locations.push_back(fix);
        m->last_ = fix;
        if (auto d = m->delegate()) d->didUpdateLocations(*m, locations);
    }
    // Entries and exits of the monitored regions.
    updateRegionStates(
        circles_, [&](const CircularRegion& r) { return r.containsCoordinate(fix.coordinate); },
        [this](const CircularRegion& region, bool entered) {
            // Every live manager's delegate hears each region event, not only the manager that
            // started monitoring it.
            for (const auto& m : managers())
                if (auto d = m->delegate()) entered ? d->didEnterRegion(*m, region) : d->didExitRegion(*m, region);
        });
}

void LocationSimulator::deliverError(const LocationError& error) {
    // Errors go only to updating managers and are not gated by mayLocate.
    for (const auto& m : managers())
        if (m->updating_)
            if (auto d = m->delegate()) d->didFailWithError(*m, error);
}

void LocationSimulator::startMonitoring(LocationManager& m, const CircularRegion& region) {
    circles_.keep(region);
    store_->changed();
    // The confirmation holds the manager weakly, so a manager gone by the next turn is skipped.
    std::weak_ptr<LocationManager> weak = m.weak_from_this();
    RunLoop::main().post([weak, region] {
        if (auto manager = weak.lock())
            if (auto d = manager->delegate()) d->didStartMonitoringForRegion(*manager, region);
    });
}

void LocationSimulator::startMonitoring(LocationManager& m, const BeaconRegion& region) {
    beacons_.keep(region);
    store_->changed();
    std::weak_ptr<LocationManager> weak = m.weak_from_this();
    RunLoop::main().post([weak, region] {
        if (auto manager = weak.lock())
            if (auto d = manager->delegate()) d->didStartMonitoringForBeaconRegion(*manager, region);
    });
}

void LocationSimulator::stopMonitoring(const BeaconRegion& region) {
    // Stopping sends no callback, and the store is rewritten only when a region was removed.
    if (beacons_.drop(region.identifier)) store_->changed();
}

void LocationSimulator::deliverBeacons(const std::vector<Beacon>& beacons) {
    if (!mayLocate()) return;
    // Entries and exits of the monitored beacon regions.
    updateRegionStates(
        beacons_,
        [&](const BeaconRegion& r) {
            // A region is inside when any beacon matches it, so an empty list makes every
            // monitored beacon region outside.
            return std::any_of(beacons.begin(), beacons.end(), [&](const Beacon& b) { return r.matches(b); });
        },
        [this](const BeaconRegion& region, bool entered) {
            for (const auto& m : managers())
                if (auto d = m->delegate())
                    entered ? d->didEnterBeaconRegion(*m, region) : d->didExitBeaconRegion(*m, region);
        });
    // The ranging report of every region each manager ranges.
    for (const auto& m : managers()) {
        // A copy, so a delegate may start or stop ranging during the report; each ranged region is
        // reported even when no beacon matches.
        auto ranged = m->ranged_;
        for (const auto& region : ranged) {
            std::vector<Beacon> inRegion;
            for (const auto& b : beacons)
                if (region.matches(b)) inRegion.push_back(b);
            if (auto d = m->delegate()) d->didRangeBeacons(*m, inRegion, region);
        }
    }
}

void LocationSimulator::stopMonitoring(const CircularRegion& region) {
    // Matched by identifier alone, like the beacon version.
    if (circles_.drop(region.identifier)) store_->changed();
}

}  // namespace platform
