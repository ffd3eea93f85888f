#pragma once
// Connectivity check and backup-exclusion marks.

#include "platform/Url.h"

namespace tovimar {

class Network {
public:
    // Fetches a fixed public page (from the settings object) with a short
    // time-out: true when text arrived.
    bool connectedToInternet();
    bool addSkipBackupAttributeToItemAtURL0(const platform::Url& url);
    bool addSkipBackupAttributeToItemAtURL2(const platform::Url& url);
    bool addSkipBackupAttributeToItemAtURL9(const platform::Url& url);
    bool addSkipBackupAttributeToItemAtURL99(const platform::Url& url);
    bool addSkipBackupAttributeToItemAtURL(const platform::Url& url);
};

}  // namespace tovimar
