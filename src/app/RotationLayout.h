#pragma once
// The rotation layout of the main screen, a role of the screen: when the device
// turns it places the screen's views by fixed tables (the title bar and its
// buttons, the website view, the web-map view with its header, footer, labels
// and button, the spinner and the splash animation), chosen by the device
// orientation rather than the interface orientation passed in, with a table of
// its own for the hardware platform "iPad2,5"; and it places the splash image
// and branding again whenever the supported orientations are asked for. It
// keeps no state: the views and the website state it reads are the screen's.

#include "platform/services/Device.h"

namespace tovimar {

class MainViewController;

class RotationLayout {
public:
    explicit RotationLayout(MainViewController& screen) : screen_(screen) {}

    // Always YES; each call also places the splash and branding again.
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation orientation) const;
    // Places the views for the new orientation by the device orientation (by
    // the orientation turned to, when the turn is not the device's).
    void willRotateToInterfaceOrientation(platform::Orientation to, double duration) const;

private:
    void placeSplash() const;

    MainViewController& screen_;
};

}  // namespace tovimar
