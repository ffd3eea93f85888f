#pragma once
// The page feed's rules against the Graph API, without the screen: the page id
// taken from the page's address, the application token read from its reply,
// the request addresses, the replies read, the row count and the texts.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovimar::pagefeed {

inline constexpr int kPageSize = 10;
inline constexpr double kLoadMoreRowHeight = 40;
inline constexpr double kPostPictureHeight = 120;

// The last path piece of `urlMain` (one trailing "/" dropped), after its last "-".
std::string pageId(std::string_view urlMain);

// The token from the token reply, ready for request addresses ("|" as "%7C"):
// a JSON reply's "access_token", else the text between the first and second
// "=". None when the reply holds neither.
std::optional<std::string> tokenFromReply(std::string_view body);

// Request addresses on the Graph API at `base` (scheme and host). The page id
// is escaped as a path piece; the token keeps its escapes.
std::string tokenUrl(const std::string& base, const std::string& appId, const std::string& secret);
std::string feedUrl(const std::string& base, const std::string& pageId, const std::string& token);
std::string pageInfoUrl(const std::string& base, const std::string& pageId, const std::string& token);
std::string pictureUrl(const std::string& base, const std::string& pageId);

// A page of posts: the posts of "data" (an empty array when absent) and the
// next-page link of "paging". It is readable when the reply is a JSON object
// whose "data" is a list; anything else (no reply, an error status's page, an
// error object of the Graph API, a text nested too deep) is a page that could
// not be read.
struct FeedPage {
    nlohmann::json posts = nlohmann::json::array();
    std::optional<std::string> next;
    bool readable = false;
};
FeedPage readFeedPage(std::string_view body);

// The page information for the header.
struct PageInfo {
    std::string name, category;
    long likes = 0;
};
PageInfo readPageInfo(std::string_view body);
// "1520   likes": the number, three blanks, the word.
std::string likesText(long likes);

// Rows: none for no posts or a first post without fields; else the posts and
// a load-more row while their number is a multiple of the page size.
int rowCount(const nlohmann::json& posts);
// A post's texts (empty when absent) and whether its picture is shown.
std::string authorName(const nlohmann::json& post);
std::string message(const nlohmann::json& post);
std::optional<std::string> postPicture(const nlohmann::json& post);

// Whether a next-page link may be followed: it carries the token, so only to
// the Graph API at `base` itself, and only over https (or the scheme `base` names).
bool isFollowableNextLink(std::string_view link, const std::string& base);

}  // namespace tovimar::pagefeed
