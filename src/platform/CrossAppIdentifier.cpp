/*
 * Gives the current environment's identifier object, made on first use; aborts without an
 * environment.
 */
#include "platform/CrossAppIdentifier.h"

#include "platform/Environment.h"

namespace platform {

CrossAppIdentifier& CrossAppIdentifier::shared() { return Environment::current().service<CrossAppIdentifier>(); }

}  // namespace platform
