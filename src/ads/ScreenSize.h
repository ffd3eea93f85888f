#pragma once
// The screen size the ad layout works with.

#include "platform/ui/Geometry.h"
#include "platform/ui/Window.h"

namespace tovimar::ads {

// The main screen's size in single precision, as the ad layout reads it.
inline platform::ui::Size screenSize() {
    platform::ui::Rect b = platform::ui::Screen::mainBounds();
    return {static_cast<float>(b.width()), static_cast<float>(b.height())};
}

}  // namespace tovimar::ads
