// The main screen's parse of the configuration file and its geofence role: the
// methods other code calls by their names, each handing the work to
// ScreenParse (the element table and its steps) or GeofenceRegions (the fences,
// the geofence switch, the region step and the location manager's delegate).

#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/ScreenParse.h"
#include "platform/core/Sandbox.h"

namespace tovimar {

void MainViewController::loadDataFromXML() {
    geofenceRegions().clearFences();
    auto file = platform::Sandbox::current().documents() / "Tovimar.xml";
    std::error_code ec;
    // A copy that could not be made: the bundle's holds the same configuration.
    if (bundleCopyWhileNoDocumentsCopy_ && !std::filesystem::is_regular_file(file, ec))
        file = *bundleCopyWhileNoDocumentsCopy_;
    // A missing copy gives no elements: nothing is written and no regions are made.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    ScreenParse parse(*this, geofenceRegions());
    // A parse that stops on an error keeps the fences read up to there.
    if (!parse.parseFile(file)) geofenceRegions().setFences(parse.fences());
}

void MainViewController::readBundleCopyWhileNoDocumentsCopy(std::filesystem::path bundleCopy) {
    bundleCopyWhileNoDocumentsCopy_ = std::move(bundleCopy);
}

std::shared_ptr<platform::LocationManager> MainViewController::locationManager() { return geofenceRegions().manager(); }

GeofenceRegions& MainViewController::geofenceRegions() {
    if (!geofenceRegions_) geofenceRegions_ = std::make_shared<GeofenceRegions>(*this);
    return *geofenceRegions_;
}

platform::CircularRegion MainViewController::dictToRegion(const std::map<std::string, std::string>& dictionary) {
    return GeofenceRegions::dictToRegion(dictionary);
}

}  // namespace tovimar
