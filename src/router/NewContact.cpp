/*
 * Adds a contact sent as raw page fields to the address book once permission allows. petTapped
 * settles access, asking the user only while the status is undecided. addPetToContacts builds the
 * record, looks for a person with the same name when the device is not a pad, then saves and
 * reports each outcome in an alert. The router state holds the one instance, so a permission
 * answer that arrives later can still reach it.
 */
#include "router/NewContact.h"

#include "platform/core/Log.h"
#include "platform/services/AddressBook.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router {

namespace {

using platform::AddressBook;
using platform::AddressBookAuthorization;
using platform::localized;
using platform::ui::AlertView;

// The denied, restricted and refused-request paths all call this, so they show the same alert.
void showCannotAdd() {
    AlertView::make(localized("Cannot Add Contact"),
                    localized("You must give the app permission to add the contact first"), {}, localized("OK"))
        ->show();
}

}  // namespace

std::shared_ptr<NewContact> NewContact::of(CommandContext& main) { return main.state().keep<NewContact>(); }

void NewContact::petTapped(const std::string& name, const std::string& phno, const std::string& email,
                           const std::string& url) {
    // Denied and restricted show the alert at once, authorized adds at once, and only an undecided
    // status sends a request.
    switch (AddressBook::authorizationStatus()) {
        case AddressBookAuthorization::Denied:
        case AddressBookAuthorization::Restricted: showCannotAdd(); return;
        case AddressBookAuthorization::Authorized: addPetToContacts(name, phno, email, url); return;
        case AddressBookAuthorization::NotDetermined: {
            // The answer may come after the instance is gone, so the callback holds a weak
            // reference and does nothing when it no longer locks. The four strings are copied into
            // the callback because it runs after this call has returned.
            std::weak_ptr<NewContact> weak = weak_from_this();
            AddressBook().requestAccess([weak, name, phno, email, url](bool granted) {
                auto self = weak.lock();
                if (!self) return;
                if (granted)
                    self->addPetToContacts(name, phno, email, url);
                else
                    showCannotAdd();
            });
            return;
        }
    }
}

void NewContact::addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                                  const std::string& url) {
    platform::PersonRecord person;
    // A name that does not percent-decode gives an empty first name rather than stopping the add.
    person.firstName = decodedUtf8OrEmpty(name);
    person.lastName = " ";
    if (!email.empty()) person.emails.emplace_back(platform::kLabelWork, email);
    if (!url.empty()) person.urls.emplace_back(platform::kLabelHomePage, url);
    // Each comma-separated piece of phno becomes its own main-phone entry, so "111,222" gives two
    // numbers.
    for (const auto& number : splitFields(phno, ",")) person.phones.emplace_back(platform::kLabelMainPhone, number);

    AddressBook book;
    book.addRecord(person);

    // The same-name check runs only when the device is not a pad. A match shows its alert and
    // returns before save, so that contact is never saved.
    if (!platform::Device::current().isPad()) {
        const std::string composite = person.compositeName();
        for (const auto& existing : book.allPeople()) {
            if (existing.compositeName() != composite) continue;
            AlertView::make("There can only be one " + person.firstName, "", {}, localized("OK"))->show();
            return;
        }
    }

    if (!book.save()) {
        // The store refused the contact: say so rather than report it added.
        platform::debugLog("the address book did not save the new contact");
        AlertView::make(localized("Cannot Add Contact"), localized("The contact could not be saved"), {},
                        localized("OK"))
            ->show();
        return;
    }
    // Reached only when save succeeded.
    AlertView::make(localized("Contact Added"), "", {}, localized("OK"))->show();
}

}  // namespace tovimar::router
