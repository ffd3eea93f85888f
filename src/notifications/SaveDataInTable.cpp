/*
 * Reads and writes the single DeviceTokenID object through the context it is handed.
 * saveDeviceToken inserts or updates that object and saves it, fetchDeviceToken returns the first
 * object, and the text readers build on that fetch.
 */
#include "notifications/SaveDataInTable.h"

#include "common/CoreDataStack.h"
#include "platform/core/Log.h"

namespace tovimar {

namespace {
const char* const kEntity = "DeviceTokenID";
const char* const kAttribute = "deviceToken";
}  // namespace

bool SaveDataInTable::saveDeviceToken(const std::string& token) {
    if (!context_) return false;
    auto count = context_->countForEntityForName(kEntity);
    // A failed count stops here, so a store that cannot be read is never written.
    if (!count) return false;
    if (*count == 0) {
        auto object = context_->insertNewObjectForEntityForName(kEntity);
        if (!object || !object->setValue(token, kAttribute)) return false;
    } else {
        // The token the service gives now replaces the one kept: requests that
        // name this device must carry the token it answers to today.
        auto object = fetchDeviceToken();
        if (!object) return false;
        // An unchanged token returns true without a save, so repeated callbacks with the same
        // token cost no write.
        if (object->valueForKey(kAttribute) == token) return true;
        object->setValue(token, kAttribute);
    }
    std::string error;
    // Both branches end in this one save; on failure the error text is logged and false is
    // returned.
    if (!context_->save(&error)) {
        platform::debugLog("The device token cannot be saved: %s", error.c_str());
        return false;
    }
    return true;
}

std::shared_ptr<ManagedObject> SaveDataInTable::fetchDeviceToken() {
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> objects;
    if (context_) objects = context_->executeFetchRequest(kEntity);
    if (!objects || objects->empty()) {
        platform::debugLog("No matches");
        return nullptr;
    }
    // Only the first fetched object is used; if several are stored, which one comes first rests on
    // the fetch order.
    return objects->front();
}

std::optional<std::string> SaveDataInTable::storedDeviceToken() {
    auto object = fetchDeviceToken();
    if (!object) return std::nullopt;
    // An object whose attribute is unset yields "" rather than none, so callers can tell no object
    // from an empty token.
    return object->valueForKey(kAttribute).value_or("");
}

std::string SaveDataInTable::fetchDeviceTokenText() { return storedDeviceToken().value_or(""); }

std::int64_t SaveDataInTable::tableRecordCount(const std::string& entity) {
    if (!context_) return 0;
    return context_->countForEntityForName(entity).value_or(0);
}

}  // namespace tovimar
