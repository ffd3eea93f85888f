#pragma once
// The keychain password store: passwords by service and account, kept in one
// file of the app's sandbox that only its owner may read or write (mode 0600),
// written atomically.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class Keychain {
public:
    static Keychain& shared();

    // The password stored for the service and account, if any. No value, with a
    // description in `error`, when the store cannot be read.
    std::optional<std::string> passwordForService(const std::string& service, const std::string& account,
                                                  std::string* error = nullptr) const;
    // Stores (or replaces) the password. False with a description on failure.
    bool setPassword(const std::string& password, const std::string& service, const std::string& account,
                     std::string* error = nullptr);
    bool deletePassword(const std::string& service, const std::string& account);

    std::filesystem::path file() const;
    // Test hook: an unavailable keychain fails every read and write.
    void setAvailable(bool available) { available_ = available; }

private:
    bool available_ = true;
};

}  // namespace platform
