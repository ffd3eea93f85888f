#pragma once
// The ad request of the builder's ad network as pure functions: the query of
// twenty fields and its encodings, and the rule that reads the device's public
// address from the public-IP check page. The banner view gathers the values on
// the main thread and sends the request (BrezmontBannerView).

#include <optional>
#include <string>
#include <string_view>

namespace tovimar::ads {

// What the request writes for a value it does not have.
inline constexpr std::string_view kMissingValue = "(null)";

// `stringByUrlEncoding`: every byte but letters, digits and "-", ".", "_", "~"
// percent-escaped (so also each of "!*'();:@&=+$,/?%#[]").
std::string stringByUrlEncoding(std::string_view text);
// The escaping of the whole request address: every byte that may not stand in
// a URL, the percent sign among them, as %XX (upper-case hex); the URL's
// delimiters are kept. A value that was encoded already is escaped again.
std::string escapeRequestUrl(std::string_view text);
// A value inserted unencoded into the query: escaped as the whole address is,
// and its "&", "=", "#" and "+" escaped too, so a value can neither add fields,
// end the query nor turn into a blank at the server.
std::string escapePlainQueryValue(std::string_view text);

// The values of one request, copied on the main thread before it leaves.
struct AdRequestValues {
    std::string orientation;  // "portrait" or "landscape"
    std::string adType;       // "banner", "interstitial" or "vast"
    std::optional<std::string> appId;
    std::optional<std::string> bundleName;
    std::optional<std::string> publicAddress;
    std::string country;
    std::string deviceKind;  // "iphone_app" or "ipad_app"
    std::string userAgent;
    std::optional<std::string> vendorIdentifier;
    std::string systemVersion;
    std::string publisherId;
    std::string latitude;
    std::string longitude;
    std::optional<std::string> category;
    std::string advertisingIdentifier;
};

// The path of the request on the ad server; the query follows the "?" directly.
inline constexpr std::string_view kAdRequestPath = "/md.request_test1.php?";

// The request address: `server`, the path and the query, escaped.
std::string adRequestUrl(std::string_view server, const AdRequestValues& values);

// The largest check page the address rule reads.
inline constexpr std::size_t kMaxPublicIpPage = 16 * 1024;

// The public address on the check page: the page's tags are taken in order,
// each replacing every copy of itself (its ">" included) by a blank in a
// working copy of the page; after each, the working copy is split at blanks
// and the word after the word "Address:" noted. The address is what the last
// pass noted; none when that is empty or missing, and for a page longer than
// kMaxPublicIpPage.
std::optional<std::string> publicAddressFromPage(std::string_view page);

}  // namespace tovimar::ads
