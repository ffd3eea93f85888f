#pragma once
// The main screen's geofence role: every location fix is tested against the
// monitored fence regions; a fix inside a fence, or the entry into its region,
// runs the fence's once-a-day and schedule tests and schedules its local
// notice. Location errors are reported by alerts. It reads the fences of the
// screen's geofence role (MainScreenLocation) and keeps the user-defaults keys
// of the day's notices.

#include <optional>
#include <string>

#include "platform/services/Location.h"

namespace tovimar {

class MainScreenLocation;

class GeofenceNotices {
public:
    explicit GeofenceNotices(const MainScreenLocation& location) : location_(location) {}

    void didChangeAuthorizationStatus(platform::LocationManager& manager, platform::AuthorizationStatus status);
    void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation);
    // Geofence mode: the entry test of the region's fence.
    void didEnterRegion(const platform::CircularRegion& region);
    void didFailWithError(const platform::LocationError& error);

    // The daily reset of the notified fences.
    void clearDataForDateChange();
    // The schedule test of fence `index` (its position as text); sends its notice when allowed.
    void getDate(const std::string& index);
    // Schedules the notice of fence `loc` (absent content as none).
    void notification(const std::string& message, const std::optional<std::string>& tone,
                      const std::optional<std::string>& imageUrl, const std::optional<std::string>& webUrl,
                      const std::optional<std::string>& local, const std::string& loc);

private:
    // The entry test of fence `n`.
    void entryTest(long long n);
    // Fence `n` when it is a current, complete fence.
    bool isFence(long long n) const;

    const MainScreenLocation& location_;
};

}  // namespace tovimar
