#pragma once
// The new contact of `contactaddd` (name, phone numbers, e-mail and web
// address): added once the user has given the app access. On a phone a name
// that is already in the address book is not added twice. The router's state
// holds one, made on first use; the main screen's `petTapped` and
// `addPetToContacts` forward here.

#include <memory>
#include <string>

namespace tovimar::router {

class CommandContext;

class NewContact : public std::enable_shared_from_this<NewContact> {
public:
    // The main screen's new contact.
    static std::shared_ptr<NewContact> of(CommandContext& main);

    // Asks the address book for permission as needed, then adds the contact.
    void petTapped(const std::string& name, const std::string& phno, const std::string& email, const std::string& url);
    // Nothing: each command hands its contact over whole.
    std::string whatItKeeps() const { return {}; }
    // Builds, checks and saves the contact, and shows the outcome.
    void addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                          const std::string& url);
};

}  // namespace tovimar::router
