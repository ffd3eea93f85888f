// Scenario commands for what the app's own plugins ask of the device: the
// user's answer to an image picker, the user's answer to a compose sheet, the
// camera, the accounts set up on the device, and the apps installed for a URL
// scheme. What a composer would have sent is printed as an event.

#include "host/Host.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/ImagePicker.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

// The whole argument text is one file name, so a name with spaces needs no quoting; only the exact
// word cancel dismisses the picker instead of choosing a file.
bool pick(Scenario& s, const Arguments& args) {
    settle();
    auto picker = ImagePickerController::visiblePicker();
    if (!picker) {
        s.fail("no image picker is shown");
        return false;
    }
    const std::string file = args.text();
    if (file.empty()) {
        s.fail("pick needs a file or 'cancel'");
        return false;
    }
    // pickFile hands back an error text only when the file cannot be taken; that text follows
    // "pick: " and the line fails without the second settle.
    if (file == "cancel") {
        picker->cancel();
    } else if (auto error = picker->pickFile(file)) {
        s.fail("pick: " + *error);
        return false;
    }
    settle();
    return true;
}

// The word becomes a ComposeAnswer before any sheet is looked up, so a misspelt word fails the
// line even when no sheet is shown; words match exactly, case included.
bool compose(Scenario& s, const Arguments& args) {
    settle();
    const std::string word = args.text();
    ComposeAnswer answer;
    if (word == "send")
        answer = ComposeAnswer::Send;
    else if (word == "cancel")
        answer = ComposeAnswer::Cancel;
    else if (word == "save")
        answer = ComposeAnswer::Save;
    else if (word == "fail")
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
    // finish returns false when the shown sheet refuses this answer, and the refused word is
    // quoted in the failure.
    if (!composer->finish(answer)) {
        s.fail("this compose sheet does not take '" + shownInError(word) + "'");
        return false;
    }
    settle();
    return true;
}

// Only the simulator's camera flag changes; unlike pick and compose, this line does not settle.
bool camera(Scenario& s, const Arguments& args) {
    auto on = onOff(args.text());
    if (!on) {
        s.fail("camera needs on or off");
        return false;
    }
    ImagePickerSimulator::current().setCameraAvailable(*on);
    return true;
}

// slot points at the chosen flag in the device's ComposeAccounts, so one assignment serves all
// three kinds; for example "account twitter off" sets accounts.twitter to false, and any other
// kind leaves slot null.
bool account(Scenario& s, const Arguments& args) {
    auto& accounts = ComposeAccounts::current();
    const std::string& kind = args[0];
    bool* slot = kind == "mail"       ? &accounts.mail
                 : kind == "twitter"  ? &accounts.twitter
                 : kind == "facebook" ? &accounts.facebook
                                      : nullptr;
    auto on = onOff(args[1]);
    // One message covers an unknown kind, a word other than on or off, and a count other than two;
    // nothing changes on failure.
    if (!slot || !on || args.size() != 2) {
        s.fail("account needs mail, twitter or facebook, then on or off");
        return false;
    }
    *slot = *on;
    return true;
}

// "installed fb on" adds fb to the schemes the application can open and "installed fb off" removes
// it; an empty scheme or a third argument fails the line.
bool installed(Scenario& s, const Arguments& args) {
    const std::string& scheme = args[0];
    auto on = onOff(args[1]);
    if (scheme.empty() || !on || args.size() != 2) {
        s.fail("installed needs a URL scheme, then on or off");
        return false;
    }
    if (*on)
        Application::shared().addOpenableScheme(scheme);
    else
        Application::shared().removeOpenableScheme(scheme);
    return true;
}

const HostCommands registration{
    {"pick", "pick FILE | pick cancel    the user takes or chooses FILE in the image picker, or cancels", &pick},
    {"compose", "compose send|cancel|save|fail  the user ends the compose sheet (save, fail: mail only)", &compose},
    {"camera", "camera on|off             the device has a camera or not", &camera},
    {"account", "account mail|twitter|facebook on|off  an account is set up on the device or not", &account},
    {"installed", "installed SCHEME on|off   an app that opens SCHEME: URLs is installed or not", &installed},
};

}  // namespace

}  // namespace tovimar::host
