// Scenario commands for the device services the page's device commands use:
// the picture the barcode reader's camera sees, the camera's torch, and the
// user's answer about the address book.

#include <string>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/services/AddressBook.h"
#include "platform/services/Torch.h"
#include "platform/ui/BarcodeReader.h"

namespace tovimar::host {

namespace {

using platform::AddressBookAuthorization;
using platform::AddressBookStore;
using platform::CaptureDevice;
using platform::ui::BarcodeReaderController;

// The file text is checked before the reader is looked up, so an empty line fails even with no
// reader shown; only the exact word cancel closes the reader.
bool scan(Scenario& s, const Arguments& args) {
    settle();
    const std::string file = args.text();
    if (file.empty()) {
        s.fail("scan needs a picture file or 'cancel'");
        return false;
    }
    auto* reader = BarcodeReaderController::visibleReader();
    if (!reader) {
        s.fail("no barcode reader is shown");
        return false;
    }
    if (file == "cancel") {
        reader->cancel();
    } else {
        // scanImage gives no value when the file is not a picture, and otherwise the number of
        // codes it found in it.
        auto found = reader->scanImage(file);
        if (!found) {
            s.fail("scan: " + shownInError(file) + " is not a picture");
            return false;
        }
        // Finding no code is not a failure: the line only notes it and goes on to settle.
        if (*found == 0) s.out() << "  no code in the picture; the reader keeps looking\n";
    }
    settle();
    return true;
}

// on and off both make a camera present and set only whether it has a torch; none removes the
// camera and leaves the torch flag as it was.
bool torchDevice(Scenario& s, const Arguments& args) {
    auto& device = platform::Environment::current().service<CaptureDevice>();
    const std::string state = args.text();
    if (auto on = onOff(state)) {
        device.setPresent(true);
        device.setHasTorch(*on);
    } else if (state == "none") {
        device.setPresent(false);
    } else {
        s.fail("torch-device needs on, off or none");
        return false;
    }
    return true;
}

// allow, deny and restricted set a decided status and leave any earlier access answer untouched;
// only the two ask words store one, true for ask-allow.
bool contacts(Scenario& s, const Arguments& args) {
    auto& store = AddressBookStore::current();
    const std::string answer = args.text();
    if (answer == "allow") {
        store.setAuthorizationStatus(AddressBookAuthorization::Authorized);
    } else if (answer == "deny") {
        store.setAuthorizationStatus(AddressBookAuthorization::Denied);
    } else if (answer == "restricted") {
        store.setAuthorizationStatus(AddressBookAuthorization::Restricted);
    } else if (answer == "ask-allow" || answer == "ask-deny") {
        // Not decided yet: the next request asks the user, who answers so.
        store.setAuthorizationStatus(AddressBookAuthorization::NotDetermined);
        store.setAccessAnswer(answer == "ask-allow");
    } else {
        s.fail("contacts needs allow, deny, restricted, ask-allow or ask-deny");
        return false;
    }
    return true;
}

// Each entry ties a command word to its help line and its function; the padding lines the
// descriptions up in one column.
const HostCommands registration{
    {"scan", "scan FILE | scan cancel    the barcode reader's camera sees the picture in FILE, or the user cancels",
     &scan},
    {"torch-device", "torch-device on|off|none  the camera has a torch, has none, or there is no camera", &torchDevice},
    {"contacts", "contacts allow|deny|restricted|ask-allow|ask-deny  the app's access to the address book", &contacts},
};

}  // namespace

}  // namespace tovimar::host
