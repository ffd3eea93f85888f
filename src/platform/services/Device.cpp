/*
 * Builds a Device from a named entry of a fixed profile table and tracks its orientation. The
 * constructor copies the profile and sets the system version, the user's name and the vendor
 * identifier. Screen sizes follow the interface (status-bar) orientation, not the device's, and
 * swap width and height in landscape. setOrientation moves the interface only for a real
 * orientation, then tells the observers.
 */
#include "platform/services/Device.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Environment.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace {

const std::vector<DeviceProfile>& profiles() {
    // Built once on first use and shared by every Device.
    static const std::vector<DeviceProfile> list = {
        {"iphone4", Idiom::Phone, "iPhone", "iPhone3,1", "7.1", 320, 480, 2, true},
        {"iphone5", Idiom::Phone, "iPhone", "iPhone5,2", "8.4", 320, 568, 2, true},
        {"iphone6", Idiom::Phone, "iPhone", "iPhone7,2", "8.4", 375, 667, 2, true},
        {"iphone6plus", Idiom::Phone, "iPhone", "iPhone7,1", "8.4", 414, 736, 3, true},
        {"ipad", Idiom::Pad, "iPad", "iPad3,4", "8.4", 768, 1024, 2, false},
        {"ipad2", Idiom::Pad, "iPad", "iPad2,1", "8.4", 768, 1024, 1, false},
        {"ipad-mini", Idiom::Pad, "iPad", "iPad2,5", "8.4", 768, 1024, 1, false},
        {"ipad-simulator", Idiom::Pad, "iPad Simulator", "x86_64", "8.4", 768, 1024, 2, false},
        {"iphone-simulator", Idiom::Phone, "iPhone Simulator", "x86_64", "8.4", 375, 667, 2, false},
    };
    return list;
}

}  // namespace

bool isLandscape(Orientation o) { return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight; }

const char* orientationName(Orientation o) {
    switch (o) {
        case Orientation::Portrait: return "portrait";
        case Orientation::PortraitUpsideDown: return "portrait-upside-down";
        case Orientation::LandscapeLeft: return "landscape-left";
        case Orientation::LandscapeRight: return "landscape-right";
        case Orientation::FaceUp: return "face-up";
        case Orientation::FaceDown: return "face-down";
        case Orientation::Unknown: break;
    }
    // Unknown, and any value outside the enumerators, give "unknown".
    return "unknown";
}

Device::Device(const std::string& profileName) {
    bool found = false;
    for (const auto& p : profiles())
        if (p.name == profileName) {
            profile_ = p;
            found = true;
        }
    // An unknown name throws; hasProfile lets a caller check first.
    if (!found) throw std::invalid_argument("unknown device: " + profileName);
    systemVersion_ = profile_.systemVersion;
    // The user's name comes from the idiom, so simulator profiles are named plain iPhone or iPad.
    deviceName_ = profile_.idiom == Idiom::Pad ? "iPad" : "iPhone";
    vendorId_ = "6D1A3F0C-2B4E-4F7A-9C1D-0E5B8A7C3D21";
}

Device& Device::current() { return Environment::current().device(); }

std::vector<std::string> Device::profileNames() {
    std::vector<std::string> names;
    for (const auto& p : profiles()) names.push_back(p.name);
    return names;
}

bool Device::hasProfile(const std::string& name) {
    for (const auto& p : profiles())
        if (p.name == name) return true;
    return false;
}

double Device::systemVersionNumber() const { return leadingNumber(systemVersion_); }

// For iphone6 (375 by 667), LandscapeLeft gives a width of 667 and a height of 375, while FaceUp
// keeps the last interface orientation's sizes.
double Device::screenWidth() const { return isLandscape(statusBarOrientation_) ? profile_.height : profile_.width; }

double Device::screenHeight() const { return isLandscape(statusBarOrientation_) ? profile_.width : profile_.height; }

void Device::setOrientation(Orientation o) {
    Orientation from = orientation_;
    orientation_ = o;
    // Flat and unknown orientations change only orientation_, and the interface keeps its last
    // real orientation.
    if (o != Orientation::FaceUp && o != Orientation::FaceDown && o != Orientation::Unknown) statusBarOrientation_ = o;
    // Observers run on a copy, so one that adds an observer does not disturb the loop; the new
    // observer is first called on the next change. Observers are called even when the orientation
    // did not change.
    auto observers = observers_;
    for (auto& f : observers) f(from, o);
}

void Device::addOrientationObserver(std::function<void(Orientation, Orientation)> f) {
    observers_.push_back(std::move(f));
}

}  // namespace platform
