// Scenario commands for the state of the device around the app: the number on
// the app's icon badge, the device lying flat, the user's region format, and
// the device's free storage.

#include <optional>
#include <regex>
#include <string>

#include "host/Host.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceStorage.h"
#include "platform/ui/Application.h"

namespace tovimar::host {

namespace {

// The line's one word as a whole number from 0; none, and the line fails
// saying `need`, when it is not one.
std::optional<long> numberFromZero(Scenario& s, const Arguments& args, const char* need) {
    auto number = args.size() == 1 ? wholeNumber(args[0]) : std::nullopt;
    if (number && *number >= 0) return number;
    s.fail(need);
    return std::nullopt;
}

bool badge(Scenario& s, const Arguments& args) {
    auto number = numberFromZero(s, args, "badge needs a whole number from 0");
    if (!number) return false;
    platform::ui::Application::shared().setApplicationIconBadgeNumber(*number);
    settle();
    return true;
}

// Lying flat turns neither the interface nor the status bar; standing up again
// the device takes the interface's orientation.
bool deviceFace(Scenario& s, const Arguments& args) {
    auto& device = platform::Device::current();
    const std::string way = args.text();
    if (way == "up")
        device.setOrientation(platform::Orientation::FaceUp);
    else if (way == "down")
        device.setOrientation(platform::Orientation::FaceDown);
    else if (way == "none")
        device.setOrientation(device.statusBarOrientation());
    else {
        s.fail("device-face needs up, down or none");
        return false;
    }
    settle();
    return true;
}

bool locale(Scenario& s, const Arguments& args) {
    // A language, an optional script and a country or region: "de_DE", "zh_Hant_TW", "es_419".
    static const std::regex form("[a-z]{2,3}(_[A-Z][a-z]{3})?_([A-Z]{2}|[0-9]{3})");
    const std::string id = args.text();
    if (args.size() != 1 || !std::regex_match(id, form)) {
        s.fail("locale needs LANGUAGE_COUNTRY, such as de_DE");
        return false;
    }
    platform::Device::current().setLocaleIdentifier(id);
    settle();
    return true;
}

// The device's free storage: a whole number of bytes from now on (what the
// app writes fills it), or this machine's own again.
bool storage(Scenario& s, const Arguments& args) {
    auto& storage = platform::DeviceStorage::current();
    if (args.size() == 1 && args[0] == "real") {
        storage.setFreeBytes(std::nullopt);
    } else {
        auto bytes = numberFromZero(s, args, "storage needs the free bytes (a whole number from 0) or real");
        if (!bytes) return false;
        storage.setFreeBytes(static_cast<double>(*bytes));
    }
    settle();
    return true;
}

const HostCommands registration{
    {"badge", "badge N                   the app's icon badge stands at N", &badge},
    {"device-face", "device-face up|down|none  the device lies face up or face down, or stands again", &deviceFace},
    {"locale", "locale LANGUAGE_COUNTRY   the device's region format (de_DE: German, Germany)", &locale},
    {"storage", "storage BYTES|real        the device's free storage from now on (the app's writes fill it), or the machine's",
     &storage},
};

}  // namespace

}  // namespace tovimar::host
