/*
 * Pure readings of an ad server reply, turned into a choice the banner view carries out.
 * `chooseReply` first checks for a missing or error root. It then reads the click settings and
 * sorts the reply by its `type` attribute into an HTML page, a video or a failure. Interstitials
 * get their own page from `interstitialHtml`, with an image width computed by
 * `interstitialImageWidth` through `integerValue`.
 */
#include "ads/AdReply.h"

#include "ads/AdRequest.h"
#include "platform/text/TextPieces.h"

#include <climits>
#include <cstdio>

namespace tovimar::ads {

// Example: "  -42px" gives -42, "abc" gives 0, and "99999999999" gives INT_MAX.
int integerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past INT_MAX + 1 keeps `value` far from overflowing a long long, yet still
        // lets "-2147483648" reach INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int interstitialImageWidth(const std::optional<std::string>& adWidth, double W) {
    int width = integerValue(adWidth.value_or(""));
    // Example with W = 320: "400" gives 320 / 2 - 20 = 140, "300" gives 280, and a missing width
    // gives 0 - 20 = -20.
    if (width > W) return static_cast<int>(W / 2 - 20);
    long long less = static_cast<long long>(width) - 20;
    return less < INT_MIN ? INT_MIN : static_cast<int>(less);
}

std::string interstitialHtml(double W, double H, int imageWidth, const std::string& body) {
    // Screen sizes are written through the platform's number format; the image width is a whole
    // number of pixels.
    auto number = [](double v) { return platform::formatNumber(v); };
    std::string html = "<html><head><style type='text/css'>html, body {height: " + number(H) +
                       ";margin: 0;padding: 0;width: " + number(W) +
                       "}a{display: table-cell;vertical-align: middle;}img{width:" + std::to_string(imageWidth) +
                       "px;border: 4px solid #f6f6f6}div{ display: table; height: " + number(H) +
                       "; text-align: center;vertical-align: middle;width:  " + number(W) + ";}</style></head>" +
                       body + "</html>";
    html += "\u200B";
    return html;
}

namespace {

ReplyChoice failure(std::string description, int code, bool refresh = false) {
    ReplyChoice c;
    c.action = ReplyAction::Fail;
    c.failure = std::move(description);
    c.code = code;
    c.refresh = refresh;
    return c;
}

ClickSettings clickSettings(const platform::XmlElement& root) {
    ClickSettings s;
    // A missing `clicktype` counts as leaving the app.
    s.leavesApp = root.childText("clicktype") != std::optional<std::string>("inapp");
    auto url = root.childText("clickurl");
    // An empty `clickurl` is treated like a missing one.
    if (url && !url->empty()) s.url = url;
    s.scalesPageToFit = root.childText("scale") == std::optional<std::string>("yes");
    s.skipPreflight = root.childText("skippreflight") == std::optional<std::string>("yes");
    return s;
}

}  // namespace

ReplyChoice chooseReply(const platform::XmlElement* root, std::string_view adType, platform::ui::Size screen,
                        bool tablet) {
    // Video replies read no click settings, and their error root does not turn refresh on. Both
    // addresses are copied even onto a failure.
    if (adType == "vast") {
        std::optional<std::string> click = root ? root->childText("clickurl") : std::nullopt;
        std::optional<std::string> video = root ? root->childText("htmlString") : std::nullopt;
        ReplyChoice c;
        if (!root)
            c = failure(kUnreadableReply, reply_error::Unreadable);
        else if (root->name == "error")
            c = failure(root->text, reply_error::ErrorReply);
        else
            c.action = ReplyAction::PlayVideo;
        c.videoClickAddress = click;
        c.videoAddress = video;
        return c;
    }
    if (!root) return failure(kUnreadableReply, reply_error::Unreadable);
    // Outside video requests, an error root also restarts the refresh.
    if (root->name == "error") return failure(root->text, reply_error::ErrorReply, true);

    ClickSettings click = clickSettings(*root);
    std::optional<std::string> type = root->attribute("type");
    std::optional<std::string> body = root->childText("htmlString");
    ReplyChoice c;
    if (type == std::optional<std::string>("interstitial")) {
        // A missing page shows as nothing rather than as the missing-value text.
        int imageWidth = interstitialImageWidth(root->childText("ad_width"), screen.width);
        c.action = ReplyAction::ShowHtml;
        c.html = interstitialHtml(screen.width, screen.height, imageWidth, body.value_or(""));
        c.adSize = tablet ? platform::ui::Size{728, 90} : screen;
    } else if (type == std::optional<std::string>("banner") || type == std::optional<std::string>("textAd")) {
        // Only a body that is present but empty fails; its message is the root's own text.
        if (body && body->empty()) {
            c = failure(root->text, reply_error::EmptyAd, true);
        } else {
            // A missing page loads as a blank ad.
            c.action = ReplyAction::ShowHtml;
            c.html = body.value_or("");
            // Tablets always get 728 x 90. Elsewhere a banner is 320 x 50, while an interstitial
            // takes the whole screen size.
            c.adSize = tablet ? platform::ui::Size{728, 90} : platform::ui::Size{320, 50};
            c.refresh = true;
        }
    } else if (type == std::optional<std::string>("noAd")) {
        c = failure("No inventory for ad request", reply_error::NoInventory);
    } else if (type == std::optional<std::string>("error")) {
        c = failure("Unknown error", reply_error::UnknownError);
    } else {
        // A missing type attribute appears in the message as the missing-value text.
        c = failure("Unknown ad type '" + type.value_or(std::string(kMissingValue)) + "'", reply_error::UnknownType);
    }
    // Every non-video reply past the error check carries its click settings, failures included.
    c.click = click;
    return c;
}

}  // namespace tovimar::ads
