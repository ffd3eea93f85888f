#pragma once
// Parts the map screens share: the unthemed title bar (black gradient, a
// 40-point back button, the title in white), the self-closing alert, and how a
// coordinate text is read.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar::maps {

// Whether the device gets the tablet layout ("iPad" or "iPad Simulator").
bool tabletLayout();

struct MapTitleBar {
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
    // Puts a new black gradient under the bar's content, sized to the bar.
    void addGradient() const;
};

// The bar's views in the tablet or phone frames for a screen `width` wide: bar
// (0, 0, 768, 51) or (0, 0, width, 44), back button "back1.png" 40 wide with
// `back` as backButtonClicked, the title label at (290, 5, 200, 40) or
// (90, 5, 150, 35) in the system font 20, centred, white on clear. Nothing is
// added to a view.
MapTitleBar makeMapTitleBar(bool tablet, double width, const std::string& title, std::function<void()> back);

// A coordinate text read as a number: its leading number, else 0.
double leadingNumber(const std::string& text);

// Shows an alert without buttons and dismisses it, animated, `seconds` later.
void showSelfClosingAlert(const std::string& title, const std::string& message, double seconds,
                          platform::TimerGroup& timers);

}  // namespace tovimar::maps
