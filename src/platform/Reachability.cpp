/*
 * Gives the current environment's reachability object, made on first use.
 */
#include "platform/Reachability.h"

#include "platform/Environment.h"

namespace platform {

Reachability& Reachability::reachabilityForInternetConnection() {
    return Environment::current().service<Reachability>();
}

}  // namespace platform
