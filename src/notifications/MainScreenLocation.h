#pragma once
// What the geofence and beacon roles take of the main screen: the fences of
// its last configuration parse, its location mode (geofence mode, which the
// configuration's switch sets, or beacon mode, which the page's beacon list
// sets) and its one location manager with the delegate every manager of the
// screen reports to. The main screen's geofence role (app/GeofenceRegions)
// keeps all of it and answers here, so these roles never see the screen.

#include <memory>
#include <vector>

#include "notifications/Fences.h"
#include "platform/services/Location.h"

namespace tovimar {

class MainScreenLocation {
public:
    virtual ~MainScreenLocation() = default;

    // The fences of the last parse, one record each.
    virtual const std::vector<Fence>& fences() const = 0;
    // Geofence mode rather than beacon mode; the page's beacon list leaves it.
    virtual bool geofenceFlag() const = 0;
    virtual void leaveGeofenceMode() = 0;
    // The screen's location manager (none before a mode made one); beacon
    // mode replaces it with a fresh one.
    virtual std::shared_ptr<platform::LocationManager>& manager() = 0;
    // The delegate of the screen's location managers: a fresh manager reports to it.
    virtual std::weak_ptr<platform::LocationManagerDelegate> managerDelegate() = 0;
};

}  // namespace tovimar
