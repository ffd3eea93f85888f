/*
 * Maps the main screen's pixel height to a device name and a type number through one table. The
 * name lookup compares heights written as whole numbers, while the type lookup needs an exact
 * match.
 */
#include "common/DeviceResolutions.h"

#include <cmath>
#include <cstdio>

#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"

namespace tovimar {

namespace {

struct Resolution {
    double height;
    const char* name;
    int type;
};

constexpr Resolution kResolutions[] = {
    {960, "iPhone 4", 1},       {1136, "iPhone 5", 2}, {1334, "iPhone 6", 3},
    {2208, "iPhone 6 Plus", 4}, {1024, "iPad", 5},     {2048, "iPad Retina", 6},
};

}  // namespace

std::optional<std::string> DeviceResolutions::deviceNameForPixelHeight(double height) {
    // NaN or infinity has no whole-number text to compare, so it names no device.
    if (!std::isfinite(height)) return std::nullopt;
    const std::string text = platform::formatNumber(height, 0);
    for (const auto& r : kResolutions) {
        // Comparing text means a height such as 1136.4, written as 1136, still names "iPhone 5",
        // while typeForPixelHeight gives 0 for it.
        if (text == platform::formatNumber(r.height, 0)) return std::string(r.name);
    }
    return std::nullopt;
}

int DeviceResolutions::typeForPixelHeight(double height) {
    for (const auto& r : kResolutions)
        if (height == r.height) return r.type;
    return 0;
}

std::optional<std::string> DeviceResolutions::deviceName() {
    return deviceNameForPixelHeight(platform::Device::current().pixelHeight());
}

int DeviceResolutions::type() { return typeForPixelHeight(platform::Device::current().pixelHeight()); }

}  // namespace tovimar
