#pragma once
// Nothing of the app waits on the network: every exchange is asked without
// waiting (HttpClient::sendAsync, and the forms built on it: the picture
// reader's and the App Store look-up's "later" readers, the feeds' requests,
// the SOAP frame) and its answer comes back on the main run loop, so the main
// thread is never held for an exchange's time-out. Two checks find what waits
// for an exchange to end: the HTTP client's blocking calls
// (HttpClient::send, HttpClient::waitForAll) and libcurl's own performers
// (curl_easy_perform, curl_multi_perform):
// - the built objects (kBlockingSymbols, read as the write check reads its
//   table: ObjectImports.h), whatever the text calls them (an alias, a macro,
//   a pointer), in every object but the one that defines them: a unity batch
//   that holds the HTTP client calls it within its own object, unseen there;
// - the text of every source file below a root (blockingCallsBelow), the
//   client's calls however they are qualified, which sees into that batch too.
//   Comments and texts are not read as code, nor are another name's calls
//   (`sendAsync`, `x.send(...)`).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ListedPlaces.h"
#include "ObjectImports.h"

namespace tovimar::layering {

// What waits for an exchange, by the symbols an object imports.
inline const std::vector<SymbolRow> kBlockingSymbols = {
    {{"platform::HttpClient::send", "platform::HttpClient::waitForAll"},
     "the HTTP client's blocking calls: the caller's thread waits for the exchange, or for every exchange under way"},
    {{"curl_easy_perform", "curl_multi_perform"}, "libcurl runs an exchange, waiting for it"},
};

// A call that waits for an exchange, in the text.
struct BlockingCall {
    std::string file;  // relative to the source root, such as "feeds/FeedRequests.cpp"
    int line = 0;      // 1-based
    // "platform::HttpClient::send", "platform::HttpClient::waitForAll" (the
    // names of kBlockingSymbols, however the text qualifies them),
    // "curl_easy_perform", "curl_multi_perform"
    std::string name;
};

// The calls that wait for an exchange in the files of sourcesBelow(root)
// (IncludeCheck.h: included fragments too), in file and line order.
std::vector<BlockingCall> blockingCallsBelow(const std::filesystem::path& root);

// "feeds/FeedRequests.cpp:38: platform::HttpClient::send waits for an exchange".
std::string describe(const BlockingCall& call);

// A place that may wait for an exchange, and why: where nothing the user
// does is held by it. Its name is one of kBlockingSymbols (BlockingCall::name).
using BlockingException = ListedPlace;

}  // namespace tovimar::layering
