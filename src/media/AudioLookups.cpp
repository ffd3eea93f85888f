/*
 * Builds the Last.fm and App Store request addresses from raw text, and reads the Last.fm
 * album-art reply. Every value goes through queryValue. The reply is walked one level at a time by
 * helpers that give nothing on a wrong type, so readAlbumArtReply reports how far the reply got
 * instead of failing.
 */
#include "media/AudioLookups.h"

#include "platform/net/Url.h"
#include "platform/text/Json.h"

namespace tovimar::audio {

namespace {

// The object at `key` of `value`, when both are objects.
const platform::Json* objectAt(const platform::Json& value, const char* key) {
    // A value that is not an object, a missing key, or a value of another type gives null, which
    // ends the caller's walk.
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it != value.end() && it->is_object() ? &*it : nullptr;
}

const platform::Json* arrayAt(const platform::Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it != value.end() && it->is_array() ? &*it : nullptr;
}

std::optional<std::string> textAt(const platform::Json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::string queryValue(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        // Each blank becomes one "+", so "a b" gives "a+b". Once no blank is left, find gives
        // npos, substr runs to the end, and the loop stops.
        auto blank = text.find(' ', start);
        out += platform::percentEscapeComponent(text.substr(start, blank - start));
        if (blank == std::string_view::npos) break;
        out += '+';
        start = blank + 1;
    }
    return out;
}

std::string lastFmTrackInfoUrl(std::string_view base, std::string_view key, std::string_view artist,
                               std::string_view title) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/2.0/?method=track.getInfo&api_key=";
    url += queryValue(key);
    url += "&artist=" + queryValue(artist);
    url += "&track=" + queryValue(title);
    url += "&format=json";
    return url;
}

AlbumArtReply readAlbumArtReply(std::string_view body) {
    AlbumArtReply reply;
    auto json = platform::parseJson(body);
    if (!json) return reply;
    // Set as soon as the body parses, even when it lacks the track fields.
    reply.replied = true;
    const platform::Json* track = objectAt(*json, "track");
    const platform::Json* album = track ? objectAt(*track, "album") : nullptr;
    const platform::Json* images = album ? arrayAt(*album, "image") : nullptr;
    if (!images) return reply;
    reply.hasImages = true;
    // Index 3 is the fourth image. With three entries or fewer, or a fourth entry without a string
    // "#text", the address stays empty.
    if (images->size() > 3) reply.address = textAt((*images)[3], "#text").value_or("");
    return reply;
}

std::string storeSearchUrl(std::string_view base, std::string_view country, std::string_view song,
                           std::string_view artist) {
    std::string term = std::string(song) + " " + std::string(artist);
    std::string url(base);
    // The base may already carry a query, so "&" joins the new fields instead of a second "?".
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += "country=" + queryValue(country);
    url += "&media=music&entity=song";
    url += "&term=" + queryValue(term);
    url += "&songTerm=" + queryValue(song);
    url += "&artistTerm=" + queryValue(artist);
    return url;
}

std::string shareText(std::string_view song, std::string_view appName) {
    std::string text = "I am Listening to ";
    text += song;
    text += " on ";
    text += appName;
    text += " App, Download the App now from iTunes or Google Play by searching for ";
    text += appName;
    return text;
}

}  // namespace tovimar::audio
