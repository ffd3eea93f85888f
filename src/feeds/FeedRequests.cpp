/*
 * Reads the feed services' hosts, ids and keys from the settings, with built-in defaults, and
 * sends a feed GET whose platform response is turned into a FeedReply before the caller's callback
 * sees it. The id and key values pass through maskInRequestRecord before they are returned.
 */
#include "feeds/FeedRequests.h"

#include "common/AppSettings.h"
#include "platform/net/RequestRecord.h"

namespace tovimar::feeds {

namespace {

// The app's own values; the settings file or the environment may replace them.
std::string secretSetting(const char* key, const char* fallback) {
    std::string v = settings::value(key, fallback);
    platform::maskInRequestRecord(v);
    return v;
}

// 4u << 20 is 4 × 1,048,576 = 4,194,304 bytes, the body cap given to every feed request.
constexpr std::size_t kReplyMaxBytes = 4u << 20;

FeedReply feedReply(const platform::HttpResponse& response) {
    FeedReply reply;
    reply.answered = response.answered;
    reply.complete = response.error == platform::http_error::None;
    reply.status = response.status;
    // The body is copied only when the transport reported no error, so an answer cut short or past
    // the cap leaves it empty while answered and status still tell what came.
    if (reply.complete) reply.body = response.body;
    return reply;
}

}  // namespace

std::string graphUrl() { return settings::value(kGraphUrl, "https://graph.facebook.com"); }
std::string graphAppId() { return secretSetting(kGraphAppId, "902611340275519"); }
std::string graphAppSecret() { return secretSetting(kGraphAppSecret, "3b093292717425a225b6a0649964f97a"); }
std::string youTubeUrl() { return settings::value(kYouTubeUrl, "https://www.googleapis.com"); }
std::string youTubeSearchKey() { return secretSetting(kYouTubeSearchKey, "Qm1Bo5Fr7Sh2Gm7It6Bc6At4Pa0Av2Wg_Jy9Cy0"); }
std::string youTubePlaylistKey() {
    return secretSetting(kYouTubePlaylistKey, "Wd4Ex9Hz6Iu9Na0Xx8Em6Ne7Zz4Du5Ex-Qb2Ma4");
}

platform::HttpClient::Handle getLater(const std::string& url, std::function<void(const FeedReply&)> done) {
    platform::HttpRequest request;
    request.url = url;
    request.header("Content-Type", "application/json");
    request.timeout = settings::number(kFeedRequestTimeout);
    request.maxBodyBytes = kReplyMaxBytes;
    return platform::HttpClient::sendAsync(std::move(request), [done = std::move(done)](const platform::HttpResponse& r) {
        // A null `done` is allowed: the response is then dropped.
        if (done) done(feedReply(r));
    });
}

}  // namespace tovimar::feeds
