#pragma once
// Nothing of the app waits on the network: every exchange is asked without
// waiting (HttpClient::sendAsync, and the forms built on it: the picture
// reader's and the App Store look-up's "later" readers, the feeds' requests,
// the SOAP frame) and its answer comes back on the main run loop, so the main
// thread is never held for an exchange's time-out. This check reads every
// source file below a root and finds what waits for an exchange to end: the
// HTTP client's blocking calls (HttpClient::send, HttpClient::waitForAll),
// named so however they are qualified, and libcurl's own performers
// (curl_easy_perform, curl_multi_perform). Comments and texts are not read as
// code, nor are another name's calls (`sendAsync`, `x.send(...)`).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::layering {

// A call that waits for an exchange.
struct BlockingCall {
    std::string file;  // relative to the source root, such as "feeds/FeedRequests.cpp"
    int line = 0;      // 1-based
    std::string name;  // "HttpClient::send", "HttpClient::waitForAll", "curl_easy_perform", "curl_multi_perform"
};

// The calls that wait for an exchange in the .h, .cpp and .c files below
// `root`, in file and line order.
std::vector<BlockingCall> blockingCallsBelow(const std::filesystem::path& root);

// "feeds/FeedRequests.cpp:38: HttpClient::send waits for an exchange".
std::string describe(const BlockingCall& call);

// A place that may wait for an exchange, and why: where nothing the user
// does is held by it.
struct BlockingException {
    std::string_view file;  // relative to the source root
    std::string_view name;  // BlockingCall::name, or "*" for every call of the file
    std::string_view why;
};

}  // namespace tovimar::layering
