// Scenario commands for the recorders: what the microphone hears
// (`microphone silence|tone HZ|FILE`) and a recording the camera films
// (`film SECONDS`: a test pattern, cut at the camera's limit; `film start`
// and `film stop`: the record button, the take running in between).

#include <optional>
#include <string>

#include "host/Host.h"
#include "platform/media/Microphone.h"
#include "platform/ui/Describe.h"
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

// `film SECONDS` films a whole take at once; `film start` and `film stop`
// press the record button, so that the take runs while other lines are read.
bool film(Scenario& s, const Arguments& args) {
    settle();
    const std::string what = args.text();
    auto seconds = parseNumber(what);
    if (what != "start" && what != "stop" && (!seconds || *seconds <= 0 || *seconds > 3600)) {
        s.fail("film needs a number of seconds (up to 3600), start or stop");
        return false;
    }
    auto picker = ImagePickerController::visiblePicker();
    if (!picker) {
        s.fail("no camera is shown");
        return false;
    }
    std::optional<std::string> error;
    if (what == "start") {
        error = picker->startVideoCapture();
        if (!error) s.out() << "  the camera films\n";
    } else if (what == "stop") {
        if (picker->isCapturingVideo())
            s.out() << "  the camera stops after " << platform::ui::formatNumber(picker->capturedSeconds())
                    << " s of film\n";
        error = picker->stopVideoCapture();
    } else {
        error = picker->film(*seconds);
    }
    if (error) {
        s.fail("film: " + *error);
        return false;
    }
    settle();
    return true;
}

const HostCommands registration{
    {"microphone", "microphone silence|tone HZ|FILE   what the microphone hears while the app records", &microphone},
    {"film",
     "film SECONDS|start|stop   the camera shown films a test pattern of that length, or its record button is "
     "pressed",
     &film},
};

}  // namespace

}  // namespace tovimar::host
