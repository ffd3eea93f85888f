#include "maps/MapClasses/MapWithRoutesViewController.h"

#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "maps/MapClasses/currentLocationViewController.h"
#include "maps/MapsText.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

void MapWithRoutesViewController::viewDidLoad() {
    const double W = Screen::mainBounds().width();
    appName = maps::replaceAll(appName, "%20", " ");
    const auto& device = platform::Device::current();
    const bool tablet = device.model() == "iPad" || device.model() == "iPad Simulator";
    const Size V = view()->bounds().size;

    titlebar = std::make_shared<View>(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, W, 44));
    pbackButton = Button::withType(ButtonType::Custom);
    pbackButton->setFrame(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44));
    pbackButton->setBackgroundImage(Image::named("back1.png"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    pbackButton->addTarget("backButtonClicked", [weak] {
        if (auto s = weak.lock()) static_cast<MapWithRoutesViewController&>(*s).backButtonClicked();
    });
    titleLabel = std::make_shared<Label>(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 150, 35));
    titleLabel->text = appName;
    titleLabel->font = Font::system(20);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->textColor = Color::white();
    titleLabel->setBackgroundColor(Color::clear());
    mapView = MapView::initWithFrame(tablet ? Rect(0, 52, V.width, V.height) : Rect(0, 45, V.width, V.height));

    view()->addSubview(titlebar);
    view()->addSubview(pbackButton);
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titlebar->bounds();
    titlebar->layer().insertSublayer(gradient, 0);
    view()->addSubview(titleLabel);

    myLocationManager = platform::LocationManager::create();
    if (platform::LocationManager::locationServicesEnabled()) {
        myLocationManager->setDelegate(
            std::shared_ptr<LocationManagerDelegate>(shared_from_this(), static_cast<LocationManagerDelegate*>(this)));
        myLocationManager->desiredAccuracy = platform::kLocationAccuracyBest;
        myLocationManager->distanceFilter = -1;
        myLocationManager->startUpdatingLocation();
    }
    view()->addSubview(mapView);
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), pbackButton->superview()->frame()));
}

void MapWithRoutesViewController::didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                                                      const std::optional<platform::Location>&) {
    // The position itself is not logged: where the user is stays on the device.
    platform::debugLog("didUpdateToLocation");
    currentLocation = newLocation;
    mapRootUpdate();
}

void MapWithRoutesViewController::didFailWithError(platform::LocationManager&, const platform::LocationError& error) {
    platform::debugLog("Unable to start location manager. Error:%s", error.description.c_str());
}

void MapWithRoutesViewController::mapRootUpdate() {
    if (!currentLocation) return;
    home = std::make_shared<Place>(
        Place{"Start Point", "", currentLocation->coordinate.latitude, currentLocation->coordinate.longitude});
    office = std::make_shared<Place>(
        Place{"Destination", "", leadingNumber(latitudee_javascript), leadingNumber(longitudee_javascript)});
    mapView->showRouteFrom(*home, *office);
}

void MapWithRoutesViewController::stopUpdates() {
    if (myLocationManager) {
        myLocationManager->stopUpdatingLocation();
        myLocationManager->setDelegate({});
    }
    if (mapView) mapView->cancelRoute();
}

void MapWithRoutesViewController::viewDidDisappear(bool) { stopUpdates(); }

void MapWithRoutesViewController::backButtonClicked() {
    stopUpdates();
    dismissViewController(true);
}

}  // namespace tovimar
