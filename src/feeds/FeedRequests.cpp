#include "feeds/FeedRequests.h"

#include "common/AppSettings.h"
#include "platform/net/Http.h"
#include "platform/net/RequestRecord.h"

namespace tovimar::feeds {

namespace {

// The app's own values; the settings file or the environment may replace them.
std::string secretSetting(const char* key, const char* fallback) {
    std::string v = settings::value(key, fallback);
    platform::maskInRequestRecord(v);
    return v;
}

constexpr std::size_t kReplyMaxBytes = 4u << 20;

}  // namespace

std::string graphUrl() { return settings::value(kGraphUrl, "https://graph.facebook.com"); }
std::string graphAppId() { return secretSetting(kGraphAppId, "902611340275519"); }
std::string graphAppSecret() { return secretSetting(kGraphAppSecret, "3b7e2c91d4f05a68e1c7b3d92a0f4e57"); }
std::string youTubeUrl() { return settings::value(kYouTubeUrl, "https://www.googleapis.com"); }
std::string youTubeSearchKey() { return secretSetting(kYouTubeSearchKey, "Qm7Tx2Lp9Rv4Ne6Wb1Ks8Hd3Jc5Fg0Zy_Ua7Mo2"); }
std::string youTubePlaylistKey() {
    return secretSetting(kYouTubePlaylistKey, "Wd4Gh8Rk2Pn6Vx0Tm3Ly7Cs1Jb5Qf9Ne-Ka2Hu6");
}

std::string blockingGet(const std::string& url) {
    if (url.empty()) return {};
    platform::HttpRequest request;
    request.url = url;
    request.header("Content-Type", "application/json");
    request.timeout = settings::number(kFeedRequestTimeout);
    request.maxBodyBytes = kReplyMaxBytes;
    auto response = platform::HttpClient::send(request);
    if (response.error != platform::http_error::None) return {};
    return response.body;
}

}  // namespace tovimar::feeds
