#pragma once
// Connectivity check and backup-exclusion marks.

#include <functional>

#include "platform/net/Http.h"
#include "platform/net/Url.h"

namespace tovimar {

class Network {
public:
    // Fetches a fixed public page (from the settings object) with a short
    // time-out, without waiting: `done` runs on the main run loop with true
    // when text arrived, false on any failure to fetch, unless the handle was
    // cancelled first.
    platform::HttpClient::Handle connectedToInternet(std::function<void(bool)> done);
    // Sets the item's backup-exclusion resource value; logs a failure.
    bool addSkipBackupAttributeToItemAtURL0(const platform::Url& url);
    // Sets the item's extended attribute "com.apple.MobileBackup" to the byte 1;
    // false for a missing item.
    bool addSkipBackupAttributeToItemAtURL2(const platform::Url& url);
    // As addSkipBackupAttributeToItemAtURL0, without the log.
    bool addSkipBackupAttributeToItemAtURL9(const platform::Url& url);
    // Marks the app's Documents folder (not the given item) as excluded from
    // backup; false when there is no Documents folder.
    bool addSkipBackupAttributeToItemAtURL99(const platform::Url& url);
    // Does nothing and answers false.
    bool addSkipBackupAttributeToItemAtURL(const platform::Url& url);
};

}  // namespace tovimar
