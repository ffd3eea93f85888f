/*
 * Hands out the advertising-identifier manager held as a service of the current environment.
 */
#include "platform/services/AdvertisingIdentifier.h"

#include "platform/core/Environment.h"

namespace platform {

AdvertisingIdentifierManager& AdvertisingIdentifierManager::sharedManager() {
    return Environment::current().service<AdvertisingIdentifierManager>();
}

}  // namespace platform
