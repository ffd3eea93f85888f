// Scenario commands for the recorders: what the microphone hears
// (`microphone silence|tone HZ|FILE`) and a recording the camera films
// (`film SECONDS`: a test pattern, cut at the camera's limit).

#include <string>

#include "host/Host.h"
#include "platform/media/Microphone.h"
#include "platform/ui/ImagePicker.h"

namespace tovimar::host {

namespace {

using platform::media::Microphone;
using platform::ui::ImagePickerController;

bool microphone(Scenario& s, const Arguments& args) {
    auto& mic = Microphone::current();
    const std::string& what = args[0];
    if (what == "silence" && args.size() == 1) {
        mic.hearSilence();
    } else if (what == "tone" && args.size() == 2) {
        auto hz = parseNumber(args[1]);
        if (!hz || *hz <= 0 || *hz > 20000) {
            s.fail("microphone tone needs a pitch from 0 to 20000 Hz");
            return false;
        }
        mic.hearTone(*hz);
    } else if (!what.empty() && what != "silence" && what != "tone") {
        std::string error;
        if (!mic.hearFile(args.text(), &error)) {
            s.fail("microphone: " + error);
            return false;
        }
    } else {
        s.fail("microphone needs silence, tone HZ or a sound file");
        return false;
    }
    s.out() << "  the microphone hears " << mic.describe() << "\n";
    return true;
}

bool film(Scenario& s, const Arguments& args) {
    settle();
    auto seconds = parseNumber(args.text());
    if (!seconds || *seconds <= 0 || *seconds > 3600) {
        s.fail("film needs a number of seconds (up to 3600)");
        return false;
    }
    auto picker = ImagePickerController::visiblePicker();
    if (!picker) {
        s.fail("no camera is shown");
        return false;
    }
    if (auto error = picker->film(*seconds)) {
        s.fail("film: " + *error);
        return false;
    }
    settle();
    return true;
}

const HostCommands registration{
    {"microphone", "microphone silence|tone HZ|FILE   what the microphone hears while the app records", &microphone},
    {"film", "film SECONDS              the camera shown films a test pattern of that length", &film},
};

}  // namespace

}  // namespace tovimar::host
