/*
 * Rules for the RSS list that need no screen. The list controller calls them row by row and on
 * selection. thumbnailRule pulls the first image address out of an item's HTML with a cached ICU
 * pattern. cellNibName picks the cell layout by width, sortedForDisplay orders the parsed items,
 * and the text helpers build each row's strings.
 */
#include "feeds/RSSRules.h"

#include <algorithm>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/net/Url.h"
#include "platform/text/Locale.h"

namespace tovimar::rss {

Thumbnail thumbnailRule(std::string_view content) {
    Thumbnail none;
    if (content.empty()) return none;
    UErrorCode status = U_ZERO_ERROR;
    // One compiled pattern per thread; a matcher is not shared between threads.
    thread_local std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8("(<img.*?src=\")(.*?)(\".*?>)"), 0, status));
    // When compilation fails the thread's pattern stays null, and every later call on that thread
    // returns None.
    if (!pattern) return none;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(content.data(), static_cast<int32_t>(content.size())));
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    // Only the first match is used. Group 2 is the text between src=" and the next quote.
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return none;
    std::string candidate;
    matcher->group(2, status).toUTF8String(candidate);
    if (U_FAILURE(status)) return none;
    // This check comes before the address is validated, so any candidate containing "feedburner",
    // in any letter case, is Refused even when it is not a valid URL.
    if (platform::asciiLower(candidate).find("feedburner") != std::string::npos) return {Thumbnail::Kind::Refused, {}};
    if (auto url = platform::Url::parse(candidate); !url || !url->isWebUrl() || url->host().empty()) return none;
    return {Thumbnail::Kind::Address, candidate};
}

std::string cellNibName(double width) {
    if (width == 768) return "CustomTableViewCell~iPad";
    if (width == 375) return "CustomTableViewCell~i6";
    if (width == 414) return "CustomTableViewCell~i6p";
    // 320 points and every width no layout names: a tablet's width takes the
    // tablet's layout, anything else the small phone's.
    return width >= 768 ? "CustomTableViewCell~iPad" : "CustomTableViewCell";
}

std::vector<std::shared_ptr<platform::FeedItem>> sortedForDisplay(
    const std::vector<std::shared_ptr<platform::FeedItem>>& parsed) {
    auto items = parsed;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // Dated items sort before undated ones. Two undated items compare as equal, so stable_sort
        // keeps their feed order.
        if (!a->date || !b->date) return a->date.has_value() && !b->date.has_value();
        return *a->date > *b->date;
    });
    return items;
}

std::string titleText(const platform::FeedItem& item) {
    return item.title ? platform::stringByConvertingHTMLToPlainText(*item.title) : "[No Title]";
}

std::string summaryText(const platform::FeedItem& item) {
    return item.summary ? platform::stringByConvertingHTMLToPlainText(*item.summary) : "[No Summary]";
}

std::string subtitleText(const platform::FeedItem& item) {
    std::string summary = summaryText(item);
    if (!item.date) return summary;
    return platform::formatDate(*item.date, platform::DateStyle::Short, platform::DateStyle::Short) + ": " + summary;
}

bool isArticleLink(std::string_view link) {
    auto url = platform::Url::parse(link);
    return url && url->isWebUrl() && !url->host().empty();
}

}  // namespace tovimar::rss
