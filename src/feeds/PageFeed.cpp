/*
 * Helpers for the page feed that need no screen. pageId and tokenFromReply turn the page address
 * and the token reply into request pieces, and the URL builders join those pieces to a Graph base.
 * The readers turn reply bodies into FeedPage and PageInfo, and the post helpers read single posts
 * for the table. JSON that is missing, malformed or of the wrong type gives empty values instead
 * of failing.
 */
#include "feeds/PageFeed.h"

#include "feeds/FeedRequests.h"
#include "platform/net/Url.h"
#include "platform/text/Json.h"

namespace tovimar::pagefeed {

namespace {

// A failed parse or a reply that is not an object becomes an empty object, so the find calls below
// never run on null or an array.
nlohmann::json parseObject(std::string_view body) {
    auto j = platform::parseJsonOrNull(body);
    return j.is_object() ? j : nlohmann::json::object();
}

std::string stringField(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only '|' is escaped: "123|abc" becomes "123%7Cabc", and the URL builders then keep that escape.
std::string replaceBars(std::string token) {
    std::string out;
    for (char c : token) out += c == '|' ? std::string("%7C") : std::string(1, c);
    return out;
}

}  // namespace

std::string pageId(std::string_view urlMain) {
    // Example: "a/Some-Page-12345/" loses its slash, its last piece is "Some-Page-12345", and the
    // text after the last dash gives "12345". A piece with no dash is returned whole, and an empty
    // input gives "".
    if (!urlMain.empty() && urlMain.back() == '/') urlMain.remove_suffix(1);
    auto slash = urlMain.rfind('/');
    std::string_view last = slash == std::string_view::npos ? urlMain : urlMain.substr(slash + 1);
    auto dash = last.rfind('-');
    return std::string(dash == std::string_view::npos ? last : last.substr(dash + 1));
}

std::optional<std::string> tokenFromReply(std::string_view body) {
    auto j = platform::parseJsonOrNull(body);
    if (j.is_object()) {
        std::string token = stringField(j, "access_token");
        if (token.empty()) return std::nullopt;
        return replaceBars(token);
    }
    // For a reply that is not JSON, the token is everything after the first '=' up to the next '='
    // or the end. "access_token=123|abc" gives "123%7Cabc"; a reply with no '=', or nothing after
    // it, gives none.
    auto first = body.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    auto rest = body.substr(first + 1);
    std::string token(rest.substr(0, rest.find('=')));
    if (token.empty()) return std::nullopt;
    return replaceBars(token);
}

std::string tokenUrl(const std::string& base, const std::string& appId, const std::string& secret) {
    return base + "/oauth/access_token?client_id=" + platform::percentEscapeComponentKeepingEscapes(appId) +
           "&client_secret=" + platform::percentEscapeComponentKeepingEscapes(secret) +
           "&grant_type=client_credentials";
}

std::string feedUrl(const std::string& base, const std::string& pageId, const std::string& token) {
    // The request asks for ten posts, the same as kPageSize, which rowCount uses to decide whether
    // a load-more row is shown.
    return base + "/" + platform::percentEscapeComponent(pageId) +
           "/feed?&limit=10&access_token=" + platform::percentEscapeComponentKeepingEscapes(token);
}

std::string pageInfoUrl(const std::string& base, const std::string& pageId, const std::string& token) {
    return base + "/" + platform::percentEscapeComponent(pageId) +
           "?fields=name,picture,likes,category&access_token=" + platform::percentEscapeComponentKeepingEscapes(token);
}

std::string pictureUrl(const std::string& base, const std::string& pageId) {
    return base + "/" + platform::percentEscapeComponent(pageId) + "/picture?type=normal";
}

FeedPage readFeedPage(std::string_view body) {
    FeedPage page;
    auto j = parseObject(body);
    // Only a "data" array makes the page readable. "paging" is read separately, so an unreadable
    // page can still carry a next link.
    if (auto data = j.find("data"); data != j.end() && data->is_array()) {
        page.posts = *data;
        page.readable = true;
    }
    if (auto paging = j.find("paging"); paging != j.end() && paging->is_object()) {
        std::string next = stringField(*paging, "next");
        if (!next.empty()) page.next = next;
    }
    return page;
}

PageInfo readPageInfo(std::string_view body) {
    auto j = parseObject(body);
    PageInfo info;
    info.name = stringField(j, "name");
    info.category = stringField(j, "category");
    if (auto likes = j.find("likes"); likes != j.end() && likes->is_number()) {
        double v = likes->get<double>();
        // Only a positive count below 9.0e18 is converted, which keeps the cast in range. Zero,
        // negative and out-of-range values give 0, and a fraction is truncated, so 1520.7 gives
        // 1520.
        info.likes = v > 0 && v < 9.0e18 ? static_cast<long>(v) : 0;
    }
    return info;
}

std::string likesText(long likes) { return std::to_string(likes) + "   likes"; }

int rowCount(const nlohmann::json& posts) {
    if (!posts.is_array() || posts.empty()) return 0;
    const auto& first = posts.front();
    if (!first.is_object() || first.empty()) return 0;
    int n = static_cast<int>(posts.size());
    // 10 posts give 11 rows (the extra one is the load-more row), 20 give 21, and 7 give 7. If the
    // first post is empty or not an object, the result is 0 whatever follows it.
    return n % kPageSize == 0 ? n + 1 : n;
}

std::string authorName(const nlohmann::json& post) {
    if (!post.is_object()) return {};
    auto from = post.find("from");
    // A "from" that is not an object gives an empty name through stringField's own check.
    return from == post.end() ? std::string() : stringField(*from, "name");
}

std::string message(const nlohmann::json& post) { return stringField(post, "message"); }

std::optional<std::string> postPicture(const nlohmann::json& post) {
    std::string picture = stringField(post, "picture");
    // A picture address of six characters or fewer, such as "" or "http:/", counts as no picture.
    if (picture.size() <= 6) return std::nullopt;
    return picture;
}

bool isFollowableNextLink(std::string_view link, const std::string& base) {
    auto url = platform::Url::parse(link);
    auto graph = platform::Url::parse(base);
    if (!url || !graph) return false;
    // Scheme and host are compared without regard to case and the port must match exactly. A link
    // that carries user info is refused even when the host is the same.
    return platform::asciiLower(url->scheme()) == platform::asciiLower(graph->scheme()) &&
           platform::asciiLower(url->host()) == platform::asciiLower(graph->host()) && url->port() == graph->port() &&
           url->user().empty();
}

}  // namespace tovimar::pagefeed
