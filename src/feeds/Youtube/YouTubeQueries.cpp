/*
 * Turns a list type and its ids into a YouTube Data API query, builds the request address for a
 * first or a later page, and reads a JSON reply into the five parallel entry lists. selectQuery is
 * run for each fetch and may rewrite channelId in place, so queryUrl sees the escaped value.
 * readReply appends to the caller's Entries and returns the next-page token, which rowCount and
 * the next queryUrl call both use.
 */
#include "feeds/Youtube/YouTubeQueries.h"

#include <nlohmann/json.hpp>

#include "feeds/FeedRequests.h"
#include "platform/net/Url.h"
#include "platform/text/Json.h"

namespace tovimar::youtube {

namespace {

// Space, tab or another space separator (no-break, the en and em family,
// narrow, medium mathematical and ideographic spaces).
bool holdsWhiteSpace(std::string_view text) {
    // The multi-byte separators are matched as whole UTF-8 sequences, so a lone lead byte never
    // counts.
    static constexpr std::string_view kSeparators[] = {"\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                                       "\xE3\x80\x80"};
    // Only the ASCII space and tab are checked byte by byte; a newline or carriage return is not
    // white space here.
    for (char c : text)
        if (c == ' ' || c == '\t') return true;
    for (auto s : kSeparators)
        if (text.find(s) != std::string_view::npos) return true;
    // U+2000 to U+200A.
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '\xE2' && text[i + 1] == '\x80' && static_cast<unsigned char>(text[i + 2]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x8A)
            return true;
    // An empty string lands here, so an empty id stays a channel query.
    return false;
}

// Only the ASCII space becomes %20; tabs and the multi-byte spaces that holdsWhiteSpace finds pass
// through unchanged, and a value already holding %20 comes out the same.
std::string replaceBlanks(const std::string& text) {
    std::string out;
    for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

// A missing key, a value that is not a string or input that is not an object all give an empty
// string, so readers can look up fields without checking shapes first.
std::string stringAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const nlohmann::json& objectAt(const nlohmann::json& object, const char* key) {
    // A static empty object rather than a temporary keeps the returned reference valid, so lookups
    // can be chained through absent levels.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (!object.is_object()) return kEmpty;
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : kEmpty;
}

}  // namespace

Query selectQuery(const std::string& listType, std::string& channelId, const std::string& playlistAPI) {
    if (listType == "channel") {
        // The %20 test keeps later pages on Term: after the first call "my channel" is stored as
        // "my%20channel", which no longer holds a space.
        bool term = holdsWhiteSpace(channelId) || channelId.find("%20") != std::string::npos;
        channelId = replaceBlanks(channelId);
        return {term ? QueryKind::Term : QueryKind::Channel, channelId};
    }
    if (listType == "search") return {QueryKind::Term, channelId};
    if (listType == "user") {
        // The literal text "undefined" marks a user with no playlist id, who falls back to a term
        // search on channelId.
        if (playlistAPI == "undefined") return {QueryKind::Term, channelId};
        return {QueryKind::Playlist, playlistAPI};
    }
    // A playlist type with an empty playlist id, and any unknown type, gives None, which fetchPage
    // treats as nothing to ask.
    if (listType == "playlist" && !playlistAPI.empty()) return {QueryKind::Playlist, playlistAPI};
    return {};
}

std::string queryUrl(const std::string& base, const Query& query, const std::string& pageToken,
                     const std::string& searchKey, const std::string& playlistKey) {
    const std::string value = platform::percentEscapeComponentKeepingEscapes(query.value);
    // The token part ends in "&" and goes straight after "?", e.g. token "abc" gives
    // "search?pageToken=abc&channelId=...".
    const std::string page =
        pageToken.empty() ? "" : "pageToken=" + platform::percentEscapeComponentKeepingEscapes(pageToken) + "&";
    switch (query.kind) {
        case QueryKind::Channel:
            return base + "/youtube/v3/search?" + page + "channelId=" + value +
                   "&mime=true&maxResult=5&part=snippet&order=date&key=" + searchKey;
        case QueryKind::Term:
            return base + "/youtube/v3/search?" + page + "part=snippet&q=" + value + "&type=video&key=" + searchKey;
        case QueryKind::Playlist:
            // The playlist case asks for five results a page, the size rowCount's multiple-of-5
            // test looks for.
            return base + "/youtube/v3/playlistItems?" + page +
                   "part=snippet&maxResults=5&order=date&playlistId=" + value + "&key=" + playlistKey;
        case QueryKind::None: break;
    }
    // None gives an empty address.
    return {};
}

std::optional<std::string> readReply(std::string_view body, const std::string& listType, const std::string& playlistAPI,
                                     Entries& into) {
    auto root = platform::parseJsonOrNull(body);
    // A body that does not parse, or is not an object, appends nothing and returns nullopt, which
    // pageArrived treats as a failed page.
    if (!root.is_object()) return std::nullopt;
    std::string token = stringAt(root, "nextPageToken");
    auto items = root.find("items");
    // An object without an items array still counts as read: its token, possibly empty, comes back
    // with no entries added.
    if (items == root.end() || !items->is_array()) return token;
    // Playlist items hold the id under snippet.resourceId and search results under id; a user with
    // a real playlist id was queried as a playlist, so it is read the same way.
    const bool idFromResource = listType == "playlist" || (listType == "user" && playlistAPI != "undefined");
    for (const auto& element : *items) {
        const auto& snippet = objectAt(element, "snippet");
        std::string videoId = idFromResource ? stringAt(objectAt(snippet, "resourceId"), "videoId")
                                             : stringAt(objectAt(element, "id"), "videoId");
        // Ids of five characters or fewer, including empty ones from missing fields, are skipped
        // before any list grows, so all five lists stay the same length.
        if (videoId.size() <= 5) continue;
        into.videoIdArr.push_back(videoId);
        into.dataArr.push_back(stringAt(snippet, "title"));
        into.descArr.push_back(stringAt(snippet, "description"));
        into.dateArr.push_back(stringAt(snippet, "publishedAt"));
        // Missing thumbnail levels give an empty address rather than dropping the entry.
        into.imgURLArr.push_back(stringAt(objectAt(objectAt(snippet, "thumbnails"), "default"), "url"));
    }
    return token;
}

int rowCount(std::size_t entries, const std::string& nextPageToken) {
    int n = static_cast<int>(entries);
    // E.g. 10 entries and token "ab" give 11 rows, 7 entries give 7, and 0 entries give 0 whatever
    // the token.
    return n + (n > 0 && n % 5 == 0 && nextPageToken.size() >= 2 ? 1 : 0);
}

// With no "T", find gives npos and the whole text is kept.
std::string dateText(const std::string& publishedAt) { return publishedAt.substr(0, publishedAt.find('T')); }

}  // namespace tovimar::youtube
