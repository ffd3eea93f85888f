// The main screen's new contact for `contactaddd` (name, phone numbers, e-mail
// and web address): added once the user has given the app access. On a phone a
// name that is already in the address book is not added twice.

#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/services/AddressBook.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "router/Payload.h"

namespace tovimar {

namespace {

using platform::AddressBook;
using platform::AddressBookAuthorization;
using platform::localized;
using platform::ui::AlertView;

void showCannotAdd() {
    AlertView::make(localized("Cannot Add Contact"),
                    localized("You must give the app permission to add the contact first"), {}, localized("OK"))
        ->show();
}

}  // namespace

void MainViewController::petTapped(const std::string& name, const std::string& phno, const std::string& email,
                                   const std::string& url) {
    switch (AddressBook::authorizationStatus()) {
        case AddressBookAuthorization::Denied:
        case AddressBookAuthorization::Restricted: showCannotAdd(); return;
        case AddressBookAuthorization::Authorized: addPetToContacts(name, phno, email, url); return;
        case AddressBookAuthorization::NotDetermined: {
            auto weak = std::weak_ptr<ViewController>(shared_from_this());
            AddressBook().requestAccess([weak, name, phno, email, url](bool granted) {
                auto self = weak.lock();
                if (!self) return;
                if (granted)
                    static_cast<MainViewController&>(*self).addPetToContacts(name, phno, email, url);
                else
                    showCannotAdd();
            });
            return;
        }
    }
}

void MainViewController::addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                                          const std::string& url) {
    platform::PersonRecord person;
    person.firstName = router::decodedUtf8OrEmpty(name);
    person.lastName = " ";
    if (!email.empty()) person.emails.emplace_back(platform::kLabelWork, email);
    if (!url.empty()) person.urls.emplace_back(platform::kLabelHomePage, url);
    for (const auto& number : router::splitFields(phno, ","))
        person.phones.emplace_back(platform::kLabelMainPhone, number);

    AddressBook book;
    book.addRecord(person);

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
    AlertView::make(localized("Contact Added"), "", {}, localized("OK"))->show();
}

}  // namespace tovimar
