#pragma once
// The reply of the builder's ad server, read as pure functions: what the
// banner view does with a reply document (shows an HTML ad, plays a video ad,
// or reports a failure), the click settings the reply brings, and the page
// of an interstitial. BrezmontBannerView applies the choice to its views.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/XmlDocument.h"
#include "platform/ui/Geometry.h"

namespace tovimar::ads {

// Error codes of the failures reported to the banner's host (domain "Brezmont").
namespace reply_error {
inline constexpr const char* Domain = "Brezmont";
constexpr int Unreadable = 1;
constexpr int NoInventory = 2;
constexpr int ErrorReply = 3;
constexpr int EmptyAd = 4;
constexpr int UnknownError = 5;
constexpr int UnknownType = 6;
constexpr int UnplayableVideo = 7;
}  // namespace reply_error

inline constexpr const char* kUnreadableReply = "Error parsing xml response from server";

// Where a tapped ad leads, as the reply says.
struct ClickSettings {
    bool leavesApp = true;           // `clicktype` is not "inapp"
    std::optional<std::string> url;  // a non-empty `clickurl`; none keeps the previous address
    bool scalesPageToFit = false;    // `scale` is "yes"
    bool skipPreflight = false;      // `skippreflight` is "yes"
};

enum class ReplyAction { Fail, ShowHtml, PlayVideo };

struct ReplyChoice {
    ReplyAction action = ReplyAction::Fail;
    // Fail: what the host is told.
    std::string failure;
    int code = reply_error::Unreadable;
    // The refresh interval becomes 10 seconds and the refresh timer goes on.
    bool refresh = false;
    // The click settings of an HTML reply (also of its failures past the error root).
    std::optional<ClickSettings> click;
    // ShowHtml: the page of the ad web view and the ad's size.
    std::string html;
    platform::ui::Size adSize;
    // PlayVideo (and every reply to a video request): the video's address and
    // the address its tap opens.
    std::optional<std::string> videoAddress;
    std::optional<std::string> videoClickAddress;
};

// The refresh interval that banner, text-ad and error replies set.
inline constexpr int kRefreshInterval = 10;

// What the banner does with `root` (none: no document could be read), for a
// view that asked for `adType` on a screen of `screen` points.
ReplyChoice chooseReply(const platform::XmlElement* root, std::string_view adType, platform::ui::Size screen,
                        bool tablet);

// The page of an interstitial: the image of `body` centred on a screen of
// W x H points, `imageWidth` pixels wide, followed by a zero-width space.
std::string interstitialHtml(double W, double H, int imageWidth, const std::string& body);

// The width of an interstitial's image: `ad_width` read as an integer, less 20;
// W/2 - 20 (cut to a whole number) when `ad_width` is wider than the screen.
int interstitialImageWidth(const std::optional<std::string>& adWidth, double W);

// A text read as an integer the platform's way: leading blanks skipped, an
// optional sign, then the digits up to the first other character; 0 when there
// are none; saturated at the limits of a 32-bit integer.
int integerValue(std::string_view text);

}  // namespace tovimar::ads
