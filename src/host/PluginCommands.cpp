// Scenario commands for what the app's own plugins ask of the device: the
// user's answer to an image picker, the user's answer to a compose sheet, the
// camera, the accounts set up on the device, and the apps installed for a URL
// scheme. What a composer would have sent is printed as an event.

#include <sstream>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/ImagePicker.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

bool onOff(const std::string& word, bool& value) {
    if (word != "on" && word != "off") return false;
    value = word == "on";
    return true;
}

void addPluginCommands(Scenario& s) {
    s.addCommand("pick", "pick FILE | pick cancel    the user takes or chooses FILE in the image picker, or cancels",
                 [&s](const std::string& rest) {
                     auto& loop = platform::Environment::current().runLoop();
                     loop.runUntilIdle();
                     auto picker = ImagePickerController::visiblePicker();
                     if (!picker) {
                         s.fail("no image picker is shown");
                         return false;
                     }
                     if (rest.empty()) {
                         s.fail("pick needs a file or 'cancel'");
                         return false;
                     }
                     if (rest == "cancel") {
                         picker->cancel();
                     } else if (auto error = picker->pickFile(rest)) {
                         s.fail("pick: " + *error);
                         return false;
                     }
                     loop.runUntilIdle();
                     return true;
                 });
    s.addCommand("compose", "compose send|cancel|save|fail  the user ends the compose sheet (save, fail: mail only)",
                 [&s](const std::string& rest) {
                     auto& loop = platform::Environment::current().runLoop();
                     loop.runUntilIdle();
                     ComposeAnswer answer;
                     if (rest == "send")
                         answer = ComposeAnswer::Send;
                     else if (rest == "cancel")
                         answer = ComposeAnswer::Cancel;
                     else if (rest == "save")
                         answer = ComposeAnswer::Save;
                     else if (rest == "fail")
                         answer = ComposeAnswer::Fail;
                     else {
                         s.fail("compose needs send, cancel, save or fail");
                         return false;
                     }
                     auto* composer = ComposerViewController::visibleComposer();
                     if (!composer) {
                         s.fail("no compose sheet is shown");
                         return false;
                     }
                     if (!composer->finish(answer)) {
                         s.fail("this compose sheet does not take '" + rest + "'");
                         return false;
                     }
                     loop.runUntilIdle();
                     return true;
                 });
    s.addCommand("camera", "camera on|off             the device has a camera or not", [&s](const std::string& rest) {
        bool on = false;
        if (!onOff(rest, on)) {
            s.fail("camera needs on or off");
            return false;
        }
        ImagePickerSimulator::current().setCameraAvailable(on);
        return true;
    });
    s.addCommand("account", "account mail|twitter|facebook on|off  an account is set up on the device or not",
                 [&s](const std::string& rest) {
                     std::istringstream in(rest);
                     std::string kind, state, extra;
                     in >> kind >> state >> extra;
                     bool on = false;
                     auto& accounts = ComposeAccounts::current();
                     bool* slot = kind == "mail" ? &accounts.mail
                                  : kind == "twitter" ? &accounts.twitter
                                  : kind == "facebook" ? &accounts.facebook
                                                       : nullptr;
                     if (!slot || !onOff(state, on) || !extra.empty()) {
                         s.fail("account needs mail, twitter or facebook, then on or off");
                         return false;
                     }
                     *slot = on;
                     return true;
                 });
    s.addCommand("installed", "installed SCHEME on|off   an app that opens SCHEME: URLs is installed or not",
                 [&s](const std::string& rest) {
                     std::istringstream in(rest);
                     std::string scheme, state, extra;
                     in >> scheme >> state >> extra;
                     bool on = false;
                     if (scheme.empty() || !onOff(state, on) || !extra.empty()) {
                         s.fail("installed needs a URL scheme, then on or off");
                         return false;
                     }
                     if (on)
                         Application::shared().addOpenableScheme(scheme);
                     else
                         Application::shared().removeOpenableScheme(scheme);
                     return true;
                 });
}

const HostCommands registration(addPluginCommands);

}  // namespace

}  // namespace tovimar::host
