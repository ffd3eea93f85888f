/*
 * Gives out the environment's URLCache service; emptying it only records an event through the
 * current Recorder.
 */
#include "platform/net/UrlCache.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"

namespace platform {

URLCache& URLCache::sharedURLCache() { return Environment::current().service<URLCache>(); }

void URLCache::removeAllCachedResponses() {
    Recorder::current().record("url-cache", "emptied");
}

}  // namespace platform
