#pragma once
// The places of src/ that may wait for an exchange (BlockingCheck.h: by the
// objects' imports and by the text), each with its reason: the HTTP client itself, what runs on a thread of its own,
// the crash report as the process ends, and the host's own waits. Every other
// exchange is asked without waiting. Each entry is used by the code (a test
// checks it); docs/architecture.md ("The network") says the same in words.

#include <vector>

#include "BlockingCheck.h"

namespace tovimar::layering {

inline const std::vector<BlockingException> kWaitsForAnExchange = {
    {"platform/net/Http.cpp", "*",
     "the HTTP client itself: its blocking form, and the exchanges its workers run beside the main thread"},
    {"platform/media/SegmentCache.cpp", "curl_easy_perform",
     "the video segment cache's transfer, on the cache's own fetching thread"},
    {"app/CrashReport.cpp", "platform::HttpClient::send",
     "the crash report, sent as the process ends on an uncaught exception: nothing is left to hold"},
    {"host/Host.cpp", "platform::HttpClient::waitForAll",
     "the host's settle on the virtual clock waits, within a line's limit, for the app's exchanges, so a "
     "transcript shows their answers at the moment they were asked: the host's wait, not the app's"},
    {"host/StandardCommands.cpp", "platform::HttpClient::waitForAll",
     "the host's `wait` line lets the app's exchanges end before the virtual clock moves, as the settle does"},
};

}  // namespace tovimar::layering
