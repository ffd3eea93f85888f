#include "platform/services/AddressBook.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"

namespace platform {

std::string PersonRecord::compositeName() const {
    if (firstName.empty()) return lastName;
    if (lastName.empty()) return firstName;
    return firstName + " " + lastName;
}

AddressBookStore& AddressBookStore::current() { return Environment::current().service<AddressBookStore>(); }

AddressBook::AddressBook() : snapshot_(AddressBookStore::current().people()) {}

AddressBookAuthorization AddressBook::authorizationStatus() {
    return AddressBookStore::current().authorizationStatus();
}

void AddressBook::requestAccess(std::function<void(bool granted)> completion) {
    // The user answers on a later turn; the status changes when the answer comes,
    // so two requests made before it share one question.
    RunLoop::main().post([completion = std::move(completion)] {
        auto& store = AddressBookStore::current();
        if (store.authorizationStatus() == AddressBookAuthorization::NotDetermined) {
            bool grant = store.accessAnswer();
            store.setAuthorizationStatus(grant ? AddressBookAuthorization::Authorized
                                               : AddressBookAuthorization::Denied);
            record("contact-access", grant ? "granted" : "refused");
        }
        bool granted = store.authorizationStatus() == AddressBookAuthorization::Authorized;
        if (completion) completion(granted);
    });
}

std::vector<PersonRecord> AddressBook::allPeople() const { return snapshot_; }

void AddressBook::addRecord(const PersonRecord& p) { added_.push_back(p); }

bool AddressBook::save() {
    auto& store = AddressBookStore::current();
    // Without access (or with a full or locked store) nothing is written and the
    // added records stay unsaved.
    if (store.authorizationStatus() != AddressBookAuthorization::Authorized || store.failSaves()) return false;
    for (const auto& person : added_) {
        store.addSaved(person);
        record("contact", person.compositeName());
    }
    added_.clear();
    return true;
}

}  // namespace platform
