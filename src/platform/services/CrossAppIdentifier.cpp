/*
 * Looks up the CrossAppIdentifier service of the current environment, which holds the identifier
 * text.
 */
#include "platform/services/CrossAppIdentifier.h"

#include "platform/core/Environment.h"

namespace platform {

CrossAppIdentifier& CrossAppIdentifier::shared() { return Environment::current().service<CrossAppIdentifier>(); }

}  // namespace platform
