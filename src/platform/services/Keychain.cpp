/*
 * Keeps passwords as one JSON object in the sandbox Library, keyed service, then account, then
 * password string. Every call reads the whole file through load(), and writers edit it in memory
 * and write it back whole with writeFileAtomically. A missing file counts as an empty store. An
 * unreadable file or one that is not a JSON object is an error. When available_ is false, every
 * method fails before touching the file.
 */
#include "platform/services/Keychain.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/text/Json.h"

namespace platform {

namespace {

std::optional<nlohmann::json> load(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // If the existence check itself fails, exists returns false and the store is treated as empty
    // rather than damaged.
    if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
    auto text = readFile(file);
    if (!text) {
        if (error) *error = "the keychain cannot be read";
        return std::nullopt;
    }
    auto parsed = parseJsonOrNull(*text);
    // This catches both text that does not parse and valid JSON that is not an object.
    if (!parsed.is_object()) {
        if (error) *error = "the keychain is damaged";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

Keychain& Keychain::shared() { return Environment::current().service<Keychain>(); }

std::filesystem::path Keychain::file() const { return Sandbox::current().library() / "keychain.json"; }

std::optional<std::string> Keychain::passwordForService(const std::string& service, const std::string& account,
                                                        std::string* error) const {
    if (!available_) {
        if (error) *error = "the keychain is not available";
        return std::nullopt;
    }
    auto items = load(file(), error);
    if (!items) return std::nullopt;
    auto s = items->find(service);
    // A missing or malformed service or account gives no value and leaves `error` untouched, so
    // callers can tell "not stored" apart from a read failure.
    if (s == items->end() || !s->is_object()) return std::nullopt;
    auto a = s->find(account);
    if (a == s->end() || !a->is_string()) return std::nullopt;
    return a->get<std::string>();
}

bool Keychain::setPassword(const std::string& password, const std::string& service, const std::string& account,
                           std::string* error) {
    if (!available_) {
        if (error) *error = "the keychain is not available";
        return false;
    }
    auto items = load(file(), error);
    if (!items) return false;
    // operator[] creates a missing service entry, and any non-object value under that service is
    // replaced by an empty object before the account is set.
    if (!(*items)[service].is_object()) (*items)[service] = nlohmann::json::object();
    (*items)[service][account] = password;
    // The temporary file is made with mode 0600, so the rename keeps the store private.
    if (!writeFileAtomically(file(), items->dump())) {
        if (error) *error = "the keychain cannot be written";
        return false;
    }
    ::chmod(file().c_str(), S_IRUSR | S_IWUSR);
    return true;
}

// Takes no error out-parameter. It returns false when the store is unavailable or unreadable, or
// when the account is not stored. A service left with no accounts stays in the file.
bool Keychain::deletePassword(const std::string& service, const std::string& account) {
    if (!available_) return false;
    auto items = load(file(), nullptr);
    if (!items) return false;
    auto s = items->find(service);
    if (s == items->end() || !s->is_object() || !s->contains(account)) return false;
    s->erase(account);
    return writeFileAtomically(file(), items->dump());
}

}  // namespace platform
