/*
 * Hands out the Reachability service that the current environment holds, as the
 * internet-connection check.
 */
#include "platform/net/Reachability.h"

#include "platform/core/Environment.h"

namespace platform {

Reachability& Reachability::reachabilityForInternetConnection() {
    return Environment::current().service<Reachability>();
}

}  // namespace platform
