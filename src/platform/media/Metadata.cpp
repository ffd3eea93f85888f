/*
 * Turns an FFmpeg input's tags into the player's metadata items and parses ICY radio metadata
 * packets. commonMetadataOf picks a key space from the demuxer's format name. It keeps only the
 * title, artist and album tags of the container and then of each audio stream, each common key
 * once with the first one found winning, and appends the first attached picture as artwork.
 * parseIcyMetadata splits one packet into key and value items stamped with the stream time.
 */
#include "platform/media/Metadata.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cstring>

#include "platform/media/TagText.h"
#include "platform/net/Url.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace {

// The comparison ignores case, so "TITLE" and "Title" both map; every other key gives null and is
// dropped.
const char* commonKeyFor(const char* key) {
    if (av_strcasecmp(key, "title") == 0) return kMetadataCommonKeyTitle;
    if (av_strcasecmp(key, "artist") == 0) return kMetadataCommonKeyArtist;
    if (av_strcasecmp(key, "album") == 0) return kMetadataCommonKeyAlbumName;
    return nullptr;
}

// commonKey is a std::string, so this compares text, not pointers.
bool hasCommonKey(const std::vector<MetadataItem>& items, const char* commonKey) {
    for (const auto& item : items)
        if (item.commonKey == commonKey) return true;
    return false;
}

void addTags(const AVDictionary* tags, const std::string& keySpace, std::vector<MetadataItem>& items) {
    const AVDictionaryEntry* e = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop walks the
    // dictionary in its stored order.
    while ((e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX))) {
        const char* common = commonKeyFor(e->key);
        // A key the container already gave is not repeated from the stream's tags.
        if (!common || hasCommonKey(items, common)) continue;
        MetadataItem item;
        item.keySpace = keySpace;
        item.key = e->key;
        item.commonKey = common;
        item.stringValue = tagTextToUtf8(e->value ? e->value : "");
        items.push_back(std::move(item));
    }
}

const AVStream* attachedPictureStream(const AVFormatContext* context) {
    if (!context) return nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        // The stream needs a non-empty picture packet as well as the disposition flag; a flagged
        // stream with no data is passed over.
        if ((s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->attached_pic.data && s->attached_pic.size > 0)
            return s;
    }
    return nullptr;
}

}  // namespace

std::string metadataKeySpaceForFormat(std::string_view formatName) {
    // These two formats must match exactly, while the others match on a part of the demuxer's
    // comma list. m4a and mp4 are checked before mov, so "mov,mp4,m4a,3gp,3g2,mj2" gives the
    // iTunes space.
    if (formatName == "mp3" || formatName == "aac") return kMetadataKeySpaceID3;
    if (formatName.find("m4a") != std::string_view::npos || formatName.find("mp4") != std::string_view::npos)
        return kMetadataKeySpaceiTunes;
    if (formatName.find("mov") != std::string_view::npos) return kMetadataKeySpaceQuickTime;
    return kMetadataKeySpaceOther;
}

std::vector<MetadataItem> commonMetadataOf(const AVFormatContext* context) {
    std::vector<MetadataItem> items;
    if (!context) return items;
    std::string keySpace = metadataKeySpaceForFormat(context->iformat ? context->iformat->name : "");
    addTags(context->metadata, keySpace, items);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        // Container tags are added first, so where the container and a stream both give a title,
        // the container's wins.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) addTags(s->metadata, keySpace, items);
    }
    if (auto picture = attachedPictureOf(context)) {
        MetadataItem item;
        item.keySpace = keySpace;
        // The artwork key follows the key space: APIC for ID3 and covr for every other space.
        item.key = keySpace == kMetadataKeySpaceID3 ? "APIC" : "covr";
        item.commonKey = kMetadataCommonKeyArtwork;
        item.dataValue = std::move(*picture);
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::string> attachedPictureOf(const AVFormatContext* context) {
    const AVStream* s = attachedPictureStream(context);
    if (!s) return std::nullopt;
    // Copies the packet bytes, so the result outlives the context.
    return std::string(reinterpret_cast<const char*>(s->attached_pic.data),
                       static_cast<std::size_t>(s->attached_pic.size));
}

std::vector<MetadataItem> parseIcyMetadata(std::string_view packet, double time) {
    std::vector<MetadataItem> items;
    // The packet is padded to a multiple of 16 bytes with NULs.
    if (auto nul = packet.find('\0'); nul != std::string_view::npos) packet = packet.substr(0, nul);
    std::size_t pos = 0;
    // Each round skips separators, reads a key up to '=' and then a value. The loop stops at the
    // first piece with no '='.
    while (pos < packet.size()) {
        while (pos < packet.size() && (packet[pos] == ';' || packet[pos] == ' ')) ++pos;
        auto eq = packet.find('=', pos);
        if (eq == std::string_view::npos) break;
        std::string_view key = trimmedView(packet.substr(pos, eq - pos));
        std::string_view value;
        std::size_t next;
        if (eq + 1 < packet.size() && packet[eq + 1] == '\'') {
            // A quoted value ends at "';" (a title may hold apostrophes), or at
            // the last quote of the packet.
            std::size_t start = eq + 2;
            // In "StreamTitle='It's me';" the quote inside "It's" is not followed by ';', so the
            // value ends at "';" and reads It's me. With no "';" the value runs to the last quote
            // in the packet, or to the packet's end when that quote is the opening one.
            auto end = packet.find("';", start);
            if (end == std::string_view::npos) {
                end = packet.rfind('\'');
                if (end == std::string_view::npos || end < start) end = packet.size();
            }
            value = packet.substr(start, end - start);
            // Skips the closing quote and the ';'. When end is the packet size, this passes the
            // end and the loop stops.
            next = end + 2;
        } else {
            auto end = packet.find(';', eq + 1);
            if (end == std::string_view::npos) end = packet.size();
            value = packet.substr(eq + 1, end - eq - 1);
            next = end + 1;
        }
        // A piece like "=x" with an empty key is read past but gives no item.
        if (!key.empty()) {
            MetadataItem item;
            item.keySpace = kMetadataKeySpaceIcy;
            item.key = std::string(key);
            if (key == "StreamTitle") item.commonKey = kMetadataCommonKeyTitle;
            item.stringValue = tagTextToUtf8(value);
            item.time = time;
            items.push_back(std::move(item));
        }
        pos = next;
    }
    return items;
}

}  // namespace platform
