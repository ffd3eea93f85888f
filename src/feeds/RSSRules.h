#pragma once
// The rules of the RSS list that need no screen: the thumbnail taken from an
// item's content, the row cell's layout by screen width, the display order
// and the texts of a row.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FeedParser.h"

namespace tovimar::rss {

// What the thumbnail rule finds in an item's content.
struct Thumbnail {
    enum class Kind {
        None,     // no content, or no image tag that matches: the row is text only
        Refused,  // the first image's address names "feedburner": the row keeps its layout
        Address,  // `address` is the picture to load
    };
    Kind kind = Kind::None;
    std::string address;
};

// The first `<img ... src="...">` of the content (case-sensitive, double
// quotes, one line). An address that is neither http nor https counts as none.
Thumbnail thumbnailRule(std::string_view content);

// The cell layout for a screen `width` points wide.
std::string cellNibName(double width);

// Newest first; items without a date after the dated ones; equal dates keep
// the feed's order.
std::vector<std::shared_ptr<platform::FeedItem>> sortedForDisplay(
    const std::vector<std::shared_ptr<platform::FeedItem>>& parsed);

// A row's title: the plain-text title, or "[No Title]".
std::string titleText(const platform::FeedItem& item);
// A row's summary: the plain-text summary, or "[No Summary]".
std::string summaryText(const platform::FeedItem& item);
// A row's second line: "<short date and time>: <summary>", or the summary alone.
std::string subtitleText(const platform::FeedItem& item);

// An address the article screen may open (http or https).
bool isArticleLink(std::string_view link);

}  // namespace tovimar::rss
