/*
 * Gives the current environment's cookie store, made on first use.
 */
#include "platform/CookieStorage.h"

#include "platform/Environment.h"

namespace platform {

CookieStorage& CookieStorage::shared() { return Environment::current().service<CookieStorage>(); }

}  // namespace platform
