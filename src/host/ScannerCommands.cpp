// Scenario commands for the device services the page's device commands use:
// the picture the barcode reader's camera sees, the camera's torch, and the
// user's answer about the address book.

#include <string>

#include "host/Host.h"
#include "platform/services/AddressBook.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Torch.h"
#include "platform/ui/BarcodeReader.h"

namespace tovimar::host {

namespace {

using platform::AddressBookAuthorization;
using platform::AddressBookStore;
using platform::CaptureDevice;
using platform::ui::BarcodeReaderController;

void addScannerCommands(Scenario& s) {
    s.addCommand("scan", "scan FILE | scan cancel    the barcode reader's camera sees the picture in FILE, or the user cancels",
                 [&s](const std::string& rest) {
                     auto& loop = platform::Environment::current().runLoop();
                     loop.runUntilIdle();
                     if (rest.empty()) {
                         s.fail("scan needs a picture file or 'cancel'");
                         return false;
                     }
                     auto* reader = BarcodeReaderController::visibleReader();
                     if (!reader) {
                         s.fail("no barcode reader is shown");
                         return false;
                     }
                     if (rest == "cancel") {
                         reader->cancel();
                     } else {
                         auto found = reader->scanImage(rest);
                         if (!found) {
                             s.fail("scan: " + rest + " is not a picture");
                             return false;
                         }
                         if (*found == 0) s.out() << "  no code in the picture; the reader keeps looking\n";
                     }
                     loop.runUntilIdle();
                     return true;
                 });
    s.addCommand("torch-device", "torch-device on|off|none  the camera has a torch, has none, or there is no camera",
                 [&s](const std::string& rest) {
                     auto& device = platform::Environment::current().service<CaptureDevice>();
                     if (rest == "on" || rest == "off") {
                         device.setPresent(true);
                         device.setHasTorch(rest == "on");
                     } else if (rest == "none") {
                         device.setPresent(false);
                     } else {
                         s.fail("torch-device needs on, off or none");
                         return false;
                     }
                     return true;
                 });
    s.addCommand("contacts", "contacts allow|deny|restricted|ask-allow|ask-deny  the app's access to the address book",
                 [&s](const std::string& rest) {
                     auto& store = AddressBookStore::current();
                     if (rest == "allow") {
                         store.setAuthorizationStatus(AddressBookAuthorization::Authorized);
                     } else if (rest == "deny") {
                         store.setAuthorizationStatus(AddressBookAuthorization::Denied);
                     } else if (rest == "restricted") {
                         store.setAuthorizationStatus(AddressBookAuthorization::Restricted);
                     } else if (rest == "ask-allow" || rest == "ask-deny") {
                         // Not decided yet: the next request asks the user, who answers so.
                         store.setAuthorizationStatus(AddressBookAuthorization::NotDetermined);
                         store.setAccessAnswer(rest == "ask-allow");
                     } else {
                         s.fail("contacts needs allow, deny, restricted, ask-allow or ask-deny");
                         return false;
                     }
                     return true;
                 });
}

const HostCommands registration(addScannerCommands);

}  // namespace

}  // namespace tovimar::host
