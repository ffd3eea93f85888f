// The handlers of the feed commands: each is a function of this file offered
// in `handlers()` under its command's name.

#include "router/FeedCommands.h"

#include "feeds/FBFeedsViewController.h"
#include "feeds/RSSViewController.h"
#include "feeds/Youtube/YouTubeViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::feeds {

namespace {

using platform::ui::ModalTransitionStyle;

// The RSS or Atom list: field 0 (up to the first "&&"), decoded, is the feed
// address and the app name, apart at "###".
void rssfeed(CommandContext& main, const CommandRequest& command) {
    auto decoded = decodedUtf8(command.field(0));
    if (!decoded) return;
    auto parts = splitFields(*decoded, "###");
    if (parts.size() < 2) return;
    auto screen = std::make_shared<RSSViewController>("RSSViewController");
    // Escaped again to be a URL; a text that still makes none leaves no address.
    std::string address = platform::percentEscapeUrl(parts[0]);
    if (platform::Url::parse(address)) screen->feedURL = address;
    screen->appName = parts[1];
    main.presentViewController(screen, true);
}

// The video id of field 0: the text before its first "/".
std::string videoIdOf(const std::string& field) { return field.substr(0, field.find('/')); }

// The video ids of field 2: each comma entry up to its first "__".
std::vector<std::string> videoIdList(const std::string& field) {
    std::vector<std::string> ids;
    for (const auto& entry : splitFields(field, ",")) ids.push_back(entry.substr(0, entry.find("__")));
    return ids;
}

// The YouTube list and player: video id, auto-play flag, the page's list of
// ids, channel id or term, list type, playlist id, app name (1, 3, 4, or 6
// and more fields; the last is always the app name).
void youtubevideo(CommandContext& main, const CommandRequest& command) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Video Screen"));
    const auto& fields = command.parsed.fields;
    const std::size_t n = fields.size();
    std::vector<std::string> ids;
    if (n > 1) ids = videoIdList(fields[2]);

    auto screen = std::make_shared<YouTubeViewController>("YouTubeViewController");
    screen->modalTransitionStyle = ModalTransitionStyle::FlipHorizontal;
    screen->videoID = videoIdOf(fields[0]);
    screen->appName = fields[n - 1];
    if (n > 4) {
        screen->channelId = fields[3];
        screen->listType = fields[4];
        screen->playlistAPI = fields[5];
    }
    screen->songsIndex = std::move(ids);
    screen->openAutoPlay = n == 1 ? "NO" : fields[1];
    main.presentViewController(screen, true);
}

// The social-network page feed: the whole payload, as sent, is the page's address.
void facebookfeed(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<FBFeedsViewController>();
    screen->modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    screen->urlMain = command.payload();
    screen->appName = platform::UserDefaults::standard().stringForKey("appName").value_or("");
    main.presentViewController(screen, false);
}

constexpr NamedHandler kHandlers[] = {
    {"rssfeed", &rssfeed},
    {"youtubevideo", &youtubevideo},
    {"facebookfeed", &facebookfeed},
};

}  // namespace

std::span<const NamedHandler> handlers() { return kHandlers; }

}  // namespace tovimar::router::feeds
