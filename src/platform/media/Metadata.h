#pragma once
// Metadata items as the player reports them: the common items of a file (title,
// artist, album, artwork) and the timed items a radio stream sends while it
// plays (its ICY StreamTitle).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
struct AVFormatContext;
}

namespace platform {

// Key spaces of the items.
inline constexpr const char* kMetadataKeySpaceID3 = "org.id3";
inline constexpr const char* kMetadataKeySpaceiTunes = "com.apple.itunes";
inline constexpr const char* kMetadataKeySpaceQuickTime = "com.apple.quicktime";
inline constexpr const char* kMetadataKeySpaceIcy = "icy";
inline constexpr const char* kMetadataKeySpaceOther = "other";

// Common keys.
inline constexpr const char* kMetadataCommonKeyTitle = "title";
inline constexpr const char* kMetadataCommonKeyArtist = "artist";
inline constexpr const char* kMetadataCommonKeyAlbumName = "albumName";
inline constexpr const char* kMetadataCommonKeyArtwork = "artwork";

struct MetadataItem {
    std::string keySpace;
    std::string key;        // the tag's own key ("title", "StreamTitle", "APIC"...)
    std::string commonKey;  // one of the common keys above, or empty
    // A text item's value (UTF-8); empty for data items.
    std::string stringValue;
    // A data item's bytes (the artwork's encoded picture).
    std::optional<std::string> dataValue;
    // Timed items: the stream time in seconds at which the item was sent.
    double time = 0;
};

// The key space the demuxer's format name belongs to ("mp3" → ID3,
// "mov,mp4,m4a..." → iTunes...).
std::string metadataKeySpaceForFormat(std::string_view formatName);

// The common items of an open input: title, artist and album name from the
// container's and the audio stream's tags (legacy code pages converted to
// UTF-8), in the order the file holds them, then the attached picture as
// artwork. Keys the player does not map are left out.
std::vector<MetadataItem> commonMetadataOf(const AVFormatContext* context);

// The encoded bytes of the first attached picture (a cover), when there is one.
std::optional<std::string> attachedPictureOf(const AVFormatContext* context);

// The items of one ICY metadata packet ("StreamTitle='Artist - Song';
// StreamUrl='...';", padded with NULs): one item per key, in order, with the
// key space "icy"; StreamTitle has the common key "title". Values are turned
// into UTF-8 (legacy code pages detected). Malformed packets give what could
// be read, possibly nothing.
std::vector<MetadataItem> parseIcyMetadata(std::string_view packet, double time = 0);

}  // namespace platform
