/*
 * Runs the route screen. viewDidLoad builds the title bar and the route map view under it. When
 * location services are on, it also starts position updates with the controller as their delegate.
 * Each update stores the position and calls mapRootUpdate, which makes a start place there and a
 * destination place from the launch texts, then asks the map view for the route between them.
 * stopUpdates stops the manager, drops its delegate and cancels the route request; the destructor,
 * the back button and dismissal all call it.
 */
#include "maps/MapClasses/MapWithRoutesViewController.h"

#include "common/ArabicFrame.h"
#include "maps/MapScreenParts.h"
#include "platform/core/Log.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

MapWithRoutesViewController::MapWithRoutesViewController(Launch launch)
    : latitudee_javascript(std::move(launch.latitudee_javascript)),
      longitudee_javascript(std::move(launch.longitudee_javascript)),
      appName(std::move(launch.appName)) {}

void MapWithRoutesViewController::viewDidLoad() {
    const double W = Screen::mainBounds().width();
    appName = platform::replaceAll(appName, "%20", " ");
    const bool tablet = maps::tabletLayout();
    const Size V = view()->bounds().size;

    // A weak pointer keeps the back action from owning the controller. The cast is needed because
    // weak_from_this yields the ViewController base.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const maps::MapTitleBar bar = maps::makeMapTitleBar(tablet, W, appName, [weak] {
        if (auto s = weak.lock()) static_cast<MapWithRoutesViewController&>(*s).backButtonClicked();
    });
    titlebar = bar.titlebar;
    pbackButton = bar.pbackButton;
    titleLabel = bar.titleLabel;
    // The map starts below the title bar, 52 points down on a tablet and 45 otherwise, and keeps
    // the view's full height.
    mapView = MapView::initWithFrame(tablet ? Rect(0, 52, V.width, V.height) : Rect(0, 45, V.width, V.height));

    view()->addSubview(titlebar);
    view()->addSubview(pbackButton);
    bar.addGradient();
    view()->addSubview(titleLabel);

    myLocationManager = platform::LocationManager::create();
    if (platform::LocationManager::locationServicesEnabled()) {
        // The aliasing shared_ptr shares the controller's ownership while pointing at its delegate
        // base, so the manager's reference keeps the whole controller alive.
        myLocationManager->setDelegate(
            std::shared_ptr<LocationManagerDelegate>(shared_from_this(), static_cast<LocationManagerDelegate*>(this)));
        myLocationManager->desiredAccuracy = platform::kLocationAccuracyBest;
        myLocationManager->distanceFilter = -1;
        myLocationManager->startUpdatingLocation();
    }
    view()->addSubview(mapView);
    // Needs the back button's superview, so it runs only after the button has been added; the
    // frame is then adjusted by ArabicFrame against that superview.
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), pbackButton->superview()->frame()));
}

void MapWithRoutesViewController::didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                                                      const std::optional<platform::Location>&) {
    // The position itself is not logged: where the user is stays on the device.
    platform::debugLog("didUpdateToLocation");
    currentLocation = newLocation;
    // Every update asks for the route again; the map view drops the answer of any older request.
    mapRootUpdate();
}

void MapWithRoutesViewController::didFailWithError(platform::LocationManager&, const platform::LocationError& error) {
    platform::debugLog("Unable to start location manager. Error:%s", error.description.c_str());
}

void MapWithRoutesViewController::mapRootUpdate() {
    if (!currentLocation) return;
    home = std::make_shared<Place>(
        Place{"Start Point", "", currentLocation->coordinate.latitude, currentLocation->coordinate.longitude});
    office = std::make_shared<Place>(Place{"Destination", "", maps::leadingNumber(latitudee_javascript),
                                           maps::leadingNumber(longitudee_javascript)});
    mapView->showRouteFrom(*home, *office);
}

void MapWithRoutesViewController::stopUpdates() {
    if (myLocationManager) {
        myLocationManager->stopUpdatingLocation();
        // Clearing the delegate keeps later location callbacks from reaching this controller once
        // it has stopped.
        myLocationManager->setDelegate({});
    }
    if (mapView) mapView->cancelRoute();
}

MapWithRoutesViewController::~MapWithRoutesViewController() { stopUpdates(); }

// Only when the screen goes: under a notice or a sheet the route goes on
// following the user.
void MapWithRoutesViewController::viewWillDisappear(bool) {
    if (isBeingDismissed()) stopUpdates();
}

void MapWithRoutesViewController::backButtonClicked() {
    stopUpdates();
    dismissViewController(true);
}

}  // namespace tovimar
