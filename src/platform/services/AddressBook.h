#pragma once
// The address book: authorisation status, access requests answered later on a
// queue of the platform's choosing (here: handed to the main run loop on a later
// turn), person records with single and multi-valued properties, and saving.
// The stored people are kept per environment; tests and the host set the
// authorisation answer.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class AddressBookAuthorization { NotDetermined, Restricted, Denied, Authorized };

// Labels of multi-value entries.
inline constexpr const char* kLabelWork = "work";
inline constexpr const char* kLabelHomePage = "home page";
inline constexpr const char* kLabelMainPhone = "main";

struct PersonRecord {
    std::string firstName;
    std::string lastName;
    std::vector<std::pair<std::string, std::string>> emails;  // (label, value)
    std::vector<std::pair<std::string, std::string>> urls;
    std::vector<std::pair<std::string, std::string>> phones;
    // "First Last" as the address book composes it (first name, a blank, last name;
    // one of them alone when the other is empty).
    std::string compositeName() const;
};

// The people the device holds and the answer the user gives to an access request
// (environment service).
class AddressBookStore {
public:
    static AddressBookStore& current();
    AddressBookAuthorization authorizationStatus() const { return status_; }
    void setAuthorizationStatus(AddressBookAuthorization s) { status_ = s; }
    // What the user answers when asked (NotDetermined status): grant or refuse.
    void setAccessAnswer(bool grant) { answer_ = grant; }
    bool accessAnswer() const { return answer_; }
    const std::vector<PersonRecord>& people() const { return people_; }
    void addSaved(const PersonRecord& p) { people_.push_back(p); }
    void clear() { people_.clear(); }
    // Saving fails when set (a full or locked store).
    void setFailSaves(bool fail) { failSaves_ = fail; }
    bool failSaves() const { return failSaves_; }

private:
    AddressBookAuthorization status_ = AddressBookAuthorization::NotDetermined;
    bool answer_ = true;
    std::vector<PersonRecord> people_;
    bool failSaves_ = false;
};

// One opened address book: a snapshot of the stored people plus records added since.
class AddressBook {
public:
    AddressBook();
    static AddressBookAuthorization authorizationStatus();
    // Asks the user (once per status change); the answer arrives on the main run
    // loop on a later turn. An already decided status answers at once on a later turn.
    void requestAccess(std::function<void(bool granted)> completion);
    // People that were in the book when it was opened.
    std::vector<PersonRecord> allPeople() const;
    void addRecord(const PersonRecord& p);
    bool hasUnsavedChanges() const { return !added_.empty(); }
    // Writes the added records to the store; false when the store refuses (the app
    // has no access, or the store is full or locked): then nothing is written.
    bool save();

private:
    std::vector<PersonRecord> snapshot_;
    std::vector<PersonRecord> added_;
};

}  // namespace platform
