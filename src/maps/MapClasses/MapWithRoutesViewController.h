#pragma once
// The route screen: the way from the user's position to a destination that
// the page gives as a latitude and a longitude, on the route map view under a
// title bar. Every position update asks for the route anew (a newer request
// replaces an older one). When the screen goes, its position updates and its
// route request stop.

#include <memory>
#include <optional>
#include <string>

#include "maps/MapClasses/MapView.h"
#include "platform/services/Location.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class MapWithRoutesViewController : public platform::ui::ViewController, public platform::LocationManagerDelegate {
public:
    // What the opener gives: the destination's latitude and longitude texts
    // and the title ("%20" shown as a blank).
    struct Launch {
        std::string latitudee_javascript, longitudee_javascript, appName;
    };

    explicit MapWithRoutesViewController(Launch launch);
    ~MapWithRoutesViewController() override;
    std::string className() const override { return "MapWithRoutesViewController"; }

    void viewDidLoad() override;
    // Dismissed, the screen stops its position updates and its route request.
    void viewWillDisappear(bool animated) override;
    void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                             const std::optional<platform::Location>& oldLocation) override;
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) override;
    // Makes the two places and shows the route between them.
    void mapRootUpdate();
    void backButtonClicked();

private:
    void stopUpdates();

    std::string latitudee_javascript, longitudee_javascript, appName;
    std::shared_ptr<platform::LocationManager> myLocationManager;
    std::optional<platform::Location> currentLocation;
    std::shared_ptr<MapView> mapView;
    std::shared_ptr<Place> home, office;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
};

}  // namespace tovimar
