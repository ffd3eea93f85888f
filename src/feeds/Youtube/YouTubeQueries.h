#pragma once
// The YouTube list's queries, without the screen: which query a list type
// sends, its address for the first and the next pages, the reply read into
// the five lists kept in step, the row count and the date shown.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::youtube {

inline constexpr double kEntryRowHeight = 110;
inline constexpr double kLoadMoreRowHeight = 26;

enum class QueryKind { None, Channel, Term, Playlist };
struct Query {
    QueryKind kind = QueryKind::None;
    std::string value;  // the channel id, term or playlist id
};

// The query for `listType`. For "channel" the blanks of `channelId` become
// "%20" (kept for later pages), and an id that held white space or "%20" is
// searched as a term.
Query selectQuery(const std::string& listType, std::string& channelId, const std::string& playlistAPI);

// The request address on the YouTube Data API at `base` (scheme and host):
// the first page when `pageToken` is empty, else the next page. Values are
// escaped as query values, keeping the escapes they hold.
std::string queryUrl(const std::string& base, const Query& query, const std::string& pageToken,
                     const std::string& searchKey, const std::string& playlistKey);

// The five lists, position i of each belonging to the same video.
struct Entries {
    std::vector<std::string> videoIdArr, dataArr, descArr, dateArr, imgURLArr;
    std::size_t size() const { return videoIdArr.size(); }
};

// Appends the reply's kept entries and gives back its next-page token (empty
// when it has none); none when the body is no reply the list reads (no JSON
// object), which has neither.
std::optional<std::string> readReply(std::string_view body, const std::string& listType, const std::string& playlistAPI,
                                     Entries& into);

// Rows: the entries, and a load-more row while their number is a non-zero
// multiple of 5 and a token of 2 or more characters is known.
int rowCount(std::size_t entries, const std::string& nextPageToken);

// The publication time up to its first "T".
std::string dateText(const std::string& publishedAt);

}  // namespace tovimar::youtube
