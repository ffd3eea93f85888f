#include "common/DeviceResolutions.h"

#include <cmath>
#include <cstdio>

#include "platform/services/Device.h"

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
    if (!std::isfinite(height)) return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", height);
    for (const auto& r : kResolutions) {
        char key[32];
        std::snprintf(key, sizeof key, "%.0f", r.height);
        if (std::string(text) == key) return std::string(r.name);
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
