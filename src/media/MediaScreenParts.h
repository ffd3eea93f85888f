#pragma once
// The parts the recorder screens and their lists build alike: the root frame
// of a screen built in code, the tablet test by model name, the title bar on
// the common black gradient, its title label, a custom button with a
// background picture, the right-to-left mirroring of a placed view, and the
// name a recorder stores a take under.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar::media_screen {

// The main screen's width and height.
double screenWidth();
double screenHeight();
// A tablet is a device whose model is "iPad" or "iPad Simulator".
bool isTablet();
// (0, 0, W, H) on screens taller than 480 points, else (0, 0, 320, 480).
platform::ui::Rect rootFrame();
// A bar whose lowest layer is the black gradient, sized to the bar's bounds.
std::shared_ptr<platform::ui::View> makeTitleBar(const platform::ui::Rect& frame);
// System font of size 20, centred, clear background, white text.
std::shared_ptr<platform::ui::Label> makeTitleLabel(const platform::ui::Rect& frame, const std::string& text);
// A custom button with a background picture (none for an empty name) and one touch-up action.
std::shared_ptr<platform::ui::Button> makeButton(const platform::ui::Rect& frame, const std::string& backgroundImage,
                                                 const std::string& action, std::function<void()> run);
// Sets the view's frame mirrored inside its superview's frame when the language reads right to left.
void mirrorForRightToLeft(platform::ui::View& view);
// The name a take started at `secondsSince1970` is stored under: the date and
// time in the German medium styles, in the device's time zone, with " 2",
// " 3"... after it while `taken` says a take of that name is there already,
// so that a second take in the same second is stored beside the first, not
// over it. Without `taken`, the date and time alone.
std::string takeName(double secondsSince1970, const std::function<bool(const std::string&)>& taken = {});
// `base`, or `base` with " 2", " 3"... after it while `taken` says that name is taken.
std::string freeName(const std::string& base, const std::function<bool(const std::string&)>& taken);

}  // namespace tovimar::media_screen
