// The main screen's parse of the configuration file and its geofence role: the
// methods other code calls by their names, each handing the work to
// ScreenParse (the element table and its steps), FenceLists (the fence lists)
// or GeofenceRegions (the geofence switch, the region step and the location
// manager's delegate).

#include "app/FenceLists.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/ScreenParse.h"
#include "platform/core/Sandbox.h"

namespace tovimar {

void MainViewController::loadDataFromXML() {
    clearFenceLists();
    auto file = platform::Sandbox::current().documents() / "Tovimar.xml";
    std::error_code ec;
    // A missing copy gives no elements: nothing is written and no regions are made.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    ScreenParse parse(*this, geofenceRegions());
    parse.parseFile(file);
}

void MainViewController::clearFenceLists() { tovimar::clearFenceLists(*this); }

std::map<std::string, const std::vector<std::string>*> MainViewController::fenceLists() const {
    return tovimar::fenceLists(*this);
}

std::size_t MainViewController::completeFenceCount() const { return tovimar::completeFenceCount(*this); }

GeofenceRegions& MainViewController::geofenceRegions() {
    if (!geofenceRegions_) geofenceRegions_ = std::make_shared<GeofenceRegions>(*this, _locationManager);
    return *geofenceRegions_;
}

platform::CircularRegion MainViewController::dictToRegion(const std::map<std::string, std::string>& dictionary) {
    return GeofenceRegions::dictToRegion(dictionary);
}

}  // namespace tovimar
