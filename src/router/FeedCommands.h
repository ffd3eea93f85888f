#pragma once
// Handlers of the feed commands, which open the feed screens of src/feeds:
// `rssfeed`, `youtubevideo`, `facebookfeed`; and the pure parses that turn
// each command into what its screen is opened with.

#include <optional>
#include <span>
#include <string>

#include "feeds/FBFeedsViewController.h"
#include "feeds/RSSViewController.h"
#include "feeds/Youtube/YouTubeViewController.h"
#include "router/CommandTable.h"

namespace tovimar::router::feeds {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// `rssfeed`: field 0 (up to the first "&&"), decoded, is the feed address and
// the app name, apart at "###". None when field 0 does not decode or holds no "###".
std::optional<RSSViewController::Launch> parseRssFeed(const ParsedCommand& parsed);

// `youtubevideo`: video id, auto-play flag, the page's list of ids, channel id
// or term, list type, playlist id, app name (1, 3, 4, or 6 and more fields;
// the last is always the app name). None without fields.
std::optional<YouTubeViewController::Launch> parseYouTubeVideo(const ParsedCommand& parsed);

// `facebookfeed`: the whole payload, as sent, is the page's address; the title
// is the app name the configuration stored (`storedAppName`).
FBFeedsViewController::Launch parseFacebookFeed(const ParsedCommand& parsed, const std::string& storedAppName);

}  // namespace tovimar::router::feeds
