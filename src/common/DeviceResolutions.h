#pragma once
// The device-name lookup: the height in pixels of the main screen's preferred
// display mode names the device and its type number.
//
//   960 "iPhone 4" 1, 1136 "iPhone 5" 2, 1334 "iPhone 6" 3,
//   2208 "iPhone 6 Plus" 4, 1024 "iPad" 5, 2048 "iPad Retina" 6, any other none 0.

#include <optional>
#include <string>

namespace tovimar {

class DeviceResolutions {
public:
    // The current device's name from the table, or none.
    static std::optional<std::string> deviceName();
    // The current device's type number (0 to 6).
    static int type();

    // The same lookups for a given pixel height: the name by the height written
    // as a whole number, the type by exact comparison in table order.
    static std::optional<std::string> deviceNameForPixelHeight(double height);
    static int typeForPixelHeight(double height);
};

}  // namespace tovimar
