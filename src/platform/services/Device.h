#pragma once
// The simulated device: idiom, model string, hardware platform, system version,
// screen in points per device class (480, 568, 667, 736 and the 1024-point
// tablet), orientation, vendor identifier, battery. Tests and the host choose it.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class Idiom { Phone, Pad };

enum class Orientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown,
};

bool isLandscape(Orientation o);
const char* orientationName(Orientation o);

struct DeviceProfile {
    std::string name;  // "iphone4", "iphone5", "iphone6", "iphone6plus", "ipad", "ipad2", "ipad-mini", ...
    Idiom idiom = Idiom::Phone;
    std::string model;          // "iPhone", "iPad", "iPad Simulator"
    std::string machine;        // hardware platform, e.g. "iPhone7,2", "iPad2,5"
    std::string systemVersion;  // e.g. "8.4"
    double width = 320;         // portrait screen size in points
    double height = 568;
    double scale = 2;  // pixels per point
    bool hasTorch = true;
};

class Device {
public:
    explicit Device(const std::string& profileName);
    static Device& current();

    static std::vector<std::string> profileNames();
    static bool hasProfile(const std::string& name);

    const DeviceProfile& profile() const { return profile_; }
    Idiom idiom() const { return profile_.idiom; }
    bool isPad() const { return profile_.idiom == Idiom::Pad; }
    const std::string& model() const { return profile_.model; }
    const std::string& machine() const { return profile_.machine; }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& v) { systemVersion_ = v; }
    // The system version read as a number ("8.4" -> 8.4, "10.3.1" -> 10.3).
    double systemVersionNumber() const;
    const std::string& name() const { return deviceName_; }  // the user's name for the device
    void setName(const std::string& n) { deviceName_ = n; }

    // Screen size in points for the current interface orientation (landscape swaps).
    double screenWidth() const;
    double screenHeight() const;
    double scale() const { return profile_.scale; }
    // The preferred display mode's size in pixels (portrait).
    double pixelWidth() const { return profile_.width * profile_.scale; }
    double pixelHeight() const { return profile_.height * profile_.scale; }

    Orientation orientation() const { return orientation_; }
    Orientation statusBarOrientation() const { return statusBarOrientation_; }
    // Turns the device; the interface follows unless the new orientation is flat
    // or unknown. Observers (the window) are told after the change.
    void setOrientation(Orientation o);
    void setStatusBarOrientation(Orientation o) { statusBarOrientation_ = o; }
    void addOrientationObserver(std::function<void(Orientation from, Orientation to)> f);

    const std::string& vendorIdentifier() const { return vendorId_; }
    void setVendorIdentifier(const std::string& id) { vendorId_ = id; }

    bool multitaskingSupported() const { return multitasking_; }
    void setMultitaskingSupported(bool b) { multitasking_ = b; }
    float batteryLevel() const { return batteryMonitoring_ ? battery_ : -1.0f; }
    void setBatteryLevel(float level) { battery_ = level; }
    bool batteryMonitoringEnabled() const { return batteryMonitoring_; }
    void setBatteryMonitoringEnabled(bool b) { batteryMonitoring_ = b; }
    float brightness() const { return brightness_; }
    void setBrightness(float b) { brightness_ = b; }
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v; }
    const std::vector<std::string>& preferredLanguages() const { return languages_; }
    void setPreferredLanguages(std::vector<std::string> l) { languages_ = std::move(l); }
    // The region format as a locale identifier ("en_US", "es_MX"); its country
    // part is the user's country.
    const std::string& localeIdentifier() const { return locale_; }
    void setLocaleIdentifier(const std::string& id) { locale_ = id; }
    // The time zone by name ("UTC", "Europe/Paris"); empty means the machine's own.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(const std::string& zone) { timeZone_ = zone; }

private:
    DeviceProfile profile_;
    std::string systemVersion_;
    std::string deviceName_ = "iPhone";
    Orientation orientation_ = Orientation::Portrait;
    Orientation statusBarOrientation_ = Orientation::Portrait;
    std::string vendorId_;
    bool multitasking_ = true;
    float battery_ = 0.8f;
    bool batteryMonitoring_ = false;
    float brightness_ = 0.5f;
    float volume_ = 0.5f;
    std::vector<std::string> languages_{"en"};
    std::string locale_ = "en_US";
    std::string timeZone_;
    std::vector<std::function<void(Orientation, Orientation)>> observers_;
};

}  // namespace platform
