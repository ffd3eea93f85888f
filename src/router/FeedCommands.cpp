// The handlers of the feed commands: each is a function of this file offered
// in `handlers()` under its command's name. Each parses its command into the
// screen's launch values, then makes the screen and presents it.

#include "router/FeedCommands.h"

#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::feeds {

namespace {

using platform::ui::ModalTransitionStyle;

// The video id of field 0: the text before its first "/".
std::string videoIdOf(const std::string& field) { return field.substr(0, field.find('/')); }

// The video ids of field 2: each comma entry up to its first "__".
std::vector<std::string> videoIdList(const std::string& field) {
    std::vector<std::string> ids;
    for (const auto& entry : splitFields(field, ",")) ids.push_back(entry.substr(0, entry.find("__")));
    return ids;
}

void rssfeed(CommandContext& main, const CommandRequest& command) {
    auto launch = parseRssFeed(command.parsed);
    if (!launch) return;
    main.present(std::make_shared<RSSViewController>(std::move(*launch)), true);
}

void youtubevideo(CommandContext& main, const CommandRequest& command) {
    // The screen view is counted before the payload is read.
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Video Screen"));
    auto launch = parseYouTubeVideo(command.parsed);
    if (!launch) return;
    auto screen = std::make_shared<YouTubeViewController>(std::move(*launch));
    screen->modalTransitionStyle = ModalTransitionStyle::FlipHorizontal;
    main.present(screen, true);
}

void facebookfeed(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<FBFeedsViewController>(
        parseFacebookFeed(command.parsed, platform::UserDefaults::standard().stringForKey("appName").value_or("")));
    screen->modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    main.present(screen, false);
}

constexpr NamedHandler kHandlers[] = {
    {"rssfeed", &rssfeed},
    {"youtubevideo", &youtubevideo},
    {"facebookfeed", &facebookfeed},
};

}  // namespace

std::span<const NamedHandler> handlers() { return kHandlers; }

std::optional<RSSViewController::Launch> parseRssFeed(const ParsedCommand& parsed) {
    if (parsed.fields.empty()) return std::nullopt;
    auto decoded = decodedUtf8(parsed.fields[0]);
    if (!decoded) return std::nullopt;
    auto parts = splitFields(*decoded, "###");
    if (parts.size() < 2) return std::nullopt;
    RSSViewController::Launch launch;
    // Escaped again to be a URL; a text that still makes none leaves no address.
    std::string address = platform::percentEscapeUrl(parts[0]);
    if (platform::Url::parse(address)) launch.feedURL = address;
    launch.appName = parts[1];
    return launch;
}

std::optional<YouTubeViewController::Launch> parseYouTubeVideo(const ParsedCommand& parsed) {
    const auto& fields = parsed.fields;
    const std::size_t n = fields.size();
    if (n == 0) return std::nullopt;
    // A field the command lacks reads as empty (the command table lets no such shape through).
    auto field = [&](std::size_t i) { return i < n ? fields[i] : std::string(); };
    YouTubeViewController::Launch launch;
    launch.videoID = videoIdOf(fields[0]);
    launch.appName = fields[n - 1];
    if (n > 4) {
        launch.channelId = field(3);
        launch.listType = field(4);
        launch.playlistAPI = field(5);
    }
    if (n > 1) launch.songsIndex = videoIdList(field(2));
    launch.openAutoPlay = n == 1 ? "NO" : fields[1];
    return launch;
}

FBFeedsViewController::Launch parseFacebookFeed(const ParsedCommand& parsed, const std::string& storedAppName) {
    return {parsed.payload, storedAppName};
}

}  // namespace tovimar::router::feeds
