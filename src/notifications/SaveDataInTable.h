#pragma once
// The access object of the push-token entity `DeviceTokenID` (attribute
// `deviceToken`) in the store it is handed (the app delegate's). It has no
// state of its own: make one wherever it is needed. The store keeps one token,
// the latest one saved.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovimar {

class ManagedObject;
class ManagedObjectContext;

// The store that keeps the device token, asked for where it is used: the app
// delegate's, made on first use; null when it cannot be opened.
using TokenStore = std::function<ManagedObjectContext*()>;

class SaveDataInTable {
public:
    // Works on `context` (may be null: every operation then fails).
    explicit SaveDataInTable(ManagedObjectContext* context) : context_(context) {}

    // Stores `token`: a new object when the entity is empty, otherwise the
    // stored object takes the new text, so the store always holds the latest
    // token. False when the store cannot be read or written.
    bool saveDeviceToken(const std::string& token);
    // The first `DeviceTokenID` object, or null (logged "No matches") when
    // there is none or the store fails.
    std::shared_ptr<ManagedObject> fetchDeviceToken();
    // The stored token text; none when no token is stored (an empty text when
    // the stored object has none).
    std::optional<std::string> storedDeviceToken();
    // The stored token text, or empty when there is none.
    std::string fetchDeviceTokenText();
    // The number of objects of `entity`; 0 when the store fails.
    std::int64_t tableRecordCount(const std::string& entity);

private:
    ManagedObjectContext* context_ = nullptr;
};

}  // namespace tovimar
