#pragma once
// What the feed screens share to talk to their outside services: the hosts,
// ids and keys from the settings object (defaults are the app's own values;
// none is ever logged: each is masked in the request record) and the blocking
// JSON request. Values put into request addresses keep the escapes they carry
// (platform::percentEscapeComponentKeepingEscapes).

#include <string>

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

// A blocking GET with "Content-Type: application/json", bounded by the feeds'
// time-out and size cap: the body of an answer, or the empty text when none
// came (no connection, time-out, refused address).
std::string blockingGet(const std::string& url);

}  // namespace tovimar::feeds
