#pragma once
// What the feed screens share to talk to their outside services: the hosts,
// ids and keys from the settings object (defaults are the app's own values;
// none is ever logged: each is masked in the request record) and the JSON
// request, which never holds the app: it runs beside the main thread and its
// answer comes back on the main run loop. Values put into request addresses
// keep the escapes they carry (platform::percentEscapeComponentKeepingEscapes).

#include <functional>
#include <string>

#include "platform/net/Http.h"

namespace tovimar::feeds {

inline constexpr const char* kGraphUrl = "graph.url";              // scheme and host of the Graph API
inline constexpr const char* kGraphAppId = "graph.appId";
inline constexpr const char* kGraphAppSecret = "graph.appSecret";
inline constexpr const char* kYouTubeUrl = "youtube.url";          // scheme and host of the YouTube Data API
inline constexpr const char* kYouTubeSearchKey = "youtube.searchKey";
inline constexpr const char* kYouTubePlaylistKey = "youtube.playlistKey";
inline constexpr const char* kFeedRequestTimeout = "feeds.requestTimeout";  // seconds

std::string graphUrl();
std::string graphAppId();
std::string graphAppSecret();
std::string youTubeUrl();
std::string youTubeSearchKey();
std::string youTubePlaylistKey();

// What a feed request brought: whether the server answered at all (a status
// line came back), the status, and the body of an answer that came whole
// (empty when none did: no connection, a time-out, a refused address, an
// answer cut short or past the size cap).
struct FeedReply {
    bool answered = false;
    bool complete = false;  // the answer came whole
    int status = 0;
    std::string body;
    // An answer that came whole with a 2xx status.
    bool ok() const { return complete && status >= 200 && status < 300; }
};

// A GET with "Content-Type: application/json", bounded by the feeds' time-out
// and size cap, sent without waiting: `done` runs on the main run loop with
// what came, unless the handle is cancelled first.
platform::HttpClient::Handle getLater(const std::string& url, std::function<void(const FeedReply&)> done);

}  // namespace tovimar::feeds
