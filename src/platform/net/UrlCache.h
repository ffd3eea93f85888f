#pragma once
// The shared URL cache. Nothing here keeps responses (the web engine records
// its loads and the HTTP client asks every time), so the cache only records
// what the app asks of it: each emptying is recorded as the event "url-cache"
// with the text "emptied".

namespace platform {

class URLCache {
public:
    static URLCache& sharedURLCache();
    void removeAllCachedResponses();
};

}  // namespace platform
