#pragma once
// The outside look-ups of the audio player: the Last.fm track information that
// gives a radio song's album art, and the App Store song search that gives its
// store page (its reply is read by common/AppStoreLookup). Addresses are built
// with each value encoded for its place (blanks as "+"); the Last.fm reply is
// read with every level's type checked, so a reply of any shape gives an
// answer and never a crash.

#include <string>
#include <string_view>

namespace tovimar::audio {

// One query value: unreserved characters kept, blanks as "+", everything else
// percent-escaped (UTF-8), so no value can add fields of its own.
std::string queryValue(std::string_view text);

// The Last.fm track-information request for `artist` and `title` at the
// service address `base` (scheme and host, no path) with the API key `key`.
std::string lastFmTrackInfoUrl(std::string_view base, std::string_view key, std::string_view artist,
                               std::string_view title);

// What a Last.fm reply says about the album art.
struct AlbumArtReply {
    bool replied = false;    // the reply was JSON
    bool hasImages = false;  // it holds "track" → "album" → "image" (an array)
    // The "#text" of the image array's fourth entry; empty when the array has
    // three entries or fewer, or the entry has no text.
    std::string address;
};
AlbumArtReply readAlbumArtReply(std::string_view body);

// The App Store song search at the search address `base` (up to and including
// its path) for the user's `country`, the song and the artist.
std::string storeSearchUrl(std::string_view base, std::string_view country, std::string_view song,
                           std::string_view artist);

// The status update that shares what the user listens to.
std::string shareText(std::string_view song, std::string_view appName);

}  // namespace tovimar::audio
