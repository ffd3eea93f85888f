#include "ads/AdRequest.h"

#include <set>

#include "platform/net/Url.h"

namespace tovimar::ads {

std::string stringByUrlEncoding(std::string_view text) { return platform::percentEscapeComponent(text); }

std::string escapeRequestUrl(std::string_view text) {
    // The platform's whole-URL escaping keeps "%"; the request's escapes it first.
    std::string withPercents;
    withPercents.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            withPercents += "%25";
        else
            withPercents.push_back(c);
    }
    // "%25" is left as it is by the escaping that follows.
    return platform::percentEscapeUrl(withPercents);
}

std::string escapePlainQueryValue(std::string_view text) {
    std::string escaped = escapeRequestUrl(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        switch (c) {
            case '&': out += "%26"; break;
            case '=': out += "%3D"; break;
            case '#': out += "%23"; break;
            case '+': out += "%2B"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

namespace {

std::string orMissing(const std::optional<std::string>& value) {
    return value ? *value : std::string(kMissingValue);
}

// A value the request encodes itself: a missing one stays the missing text.
std::string encoded(const std::optional<std::string>& value) {
    return escapeRequestUrl(value ? stringByUrlEncoding(*value) : std::string(kMissingValue));
}

std::string plain(std::string_view value) { return escapePlainQueryValue(value); }

}  // namespace

std::string adRequestUrl(std::string_view server, const AdRequestValues& v) {
    std::string bundleName = orMissing(v.bundleName);
    std::string appId = orMissing(v.appId);
    std::string url = escapeRequestUrl(std::string(server) + std::string(kAdRequestPath));
    url += "device_orientation=" + plain(v.orientation);
    url += "&ads_type=" + plain(v.adType);
    url += "&pub_id=" + plain(appId);
    url += "&pub_type=APP";
    url += "&bundleid=" + plain("com.tovimar." + bundleName);
    url += "&appName=" + plain(bundleName);
    url += "&i=" + encoded(v.publicAddress);
    url += "&country=" + plain(v.country);
    url += "&device_name=IOS";
    url += "&rt=" + encoded(v.deviceKind);
    url += "&u=" + plain(v.userAgent);
    url += "&o=" + encoded(v.vendorIdentifier);
    url += "&v=" + plain(v.systemVersion);
    url += "&s=" + encoded(v.publisherId);
    url += "&latitude=" + plain(v.latitude);
    url += "&longitude=" + plain(v.longitude);
    url += "&pub_category=" + plain(orMissing(v.category));
    url += "&idfa=" + plain(v.advertisingIdentifier);
    url += "&refttag=" + plain("com.app.app") + plain(appId);
    url += "&ver=1";
    return url;
}

namespace {

// The word after the word "Address:" in `text` split at every blank; empty
// when there is none. `found` tells whether the word "Address:" was there.
std::string wordAfterAddress(std::string_view text, bool& found) {
    found = false;
    std::size_t start = 0;
    bool next = false;
    while (start <= text.size()) {
        std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) blank = text.size();
        std::string_view word = text.substr(start, blank - start);
        if (next) return std::string(word);
        if (word == "Address:") {
            found = true;
            next = true;
        }
        start = blank + 1;
    }
    return "";  // "Address:" was the last word
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(what, pos)) != std::string::npos; pos = hit + what.size())
        out.append(text, pos, hit - pos).append(with);
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::optional<std::string> publicAddressFromPage(std::string_view page) {
    if (page.empty() || page.size() > kMaxPublicIpPage) return std::nullopt;
    std::string working(page);
    std::set<std::string> replaced;
    // The tags of the page, in order, each replacing its copies in the working
    // text. Only the last pass's word counts, and the passes only ever differ
    // in the working text, so the word is read once, after the last tag.
    for (std::size_t pos = 0; pos < page.size();) {
        std::size_t open = page.find('<', pos);
        std::size_t close = open == std::string_view::npos ? open : page.find('>', open);
        if (close == std::string_view::npos) break;
        std::string tag(page.substr(open, close - open + 1));
        pos = close + 1;
        // Replacing a tag a second time changes nothing.
        if (replaced.insert(tag).second) replaceAll(working, tag, " ");
    }
    bool found = false;
    std::string address = wordAfterAddress(working, found);
    if (!found || address.empty()) return std::nullopt;
    return address;
}

}  // namespace tovimar::ads
