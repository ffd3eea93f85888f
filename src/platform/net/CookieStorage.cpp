/*
 * Gives each environment its own cookie store through its services.
 */
#include "platform/net/CookieStorage.h"

#include "platform/core/Environment.h"

namespace platform {

CookieStorage& CookieStorage::shared() { return Environment::current().service<CookieStorage>(); }

}  // namespace platform
