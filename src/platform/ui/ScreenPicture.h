#pragma once
// The screen drawn as a picture, as a user would see it: every visible view of
// the window at its frame and transform, with its background, layers
// (gradients, borders, rounded corners), images (scaled as the view's content
// mode says), texts (font size, colour, alignment), controls, table cells and
// web views, then the status bar and the alerts and action sheets over them.
// Drawn with cairo; saved as PNG.

#include <functional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// How the picture writes an address that may lie in the app's folders (the
// page a web view shows): without one, the bundle's and the sandbox's folders
// are written <bundle> and <home>; the host gives the form its transcript uses.
using AddressForm = std::function<std::string(const std::string&)>;

// `window` and what lies over it at `scale` pixels per point (the window's
// size in points times the scale).
Image::Pixels drawWindowPicture(Window& window, double scale, const AddressForm& form = {});

// The key window at the device's scale as a PNG file at `path`: false with the
// reason in `error` when there is no window or the file cannot be written.
// `size`, when given, receives the picture's size in pixels.
bool writeScreenPicture(const std::string& path, std::string* error, Size* size = nullptr,
                        const AddressForm& form = {});

}  // namespace platform::ui
