// Feeds any bytes to a radio's timed-title rule: as the ICY packet a station
// sends, whose title is split into artist and song at its first " - ", and as
// a title on its own. The parts always rebuild the title and stay UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/AudioLookups.h"
#include "media/AudioPlayerRules.h"
#include "platform/media/Metadata.h"
#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkTitle(const std::string& title) {
    auto parts = tovimar::audio::splitTimedTitle(title);
    if (!parts) {
        check(title.find(" - ") == std::string::npos);
        return;
    }
    check(parts->artist + " - " + parts->song == title);
    check(parts->artist.find(" - ") == std::string::npos);
    // The look-up's address carries each part as one query value.
    std::string url = tovimar::audio::lastFmTrackInfoUrl("http://lastfm.test", "key", parts->artist, parts->song);
    check(url.find(' ') == std::string::npos && url.find('#') == std::string::npos);
    check(platform::Url::parse(url).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& item : platform::parseIcyMetadata(bytes, 0)) {
        check(platform::isValidUtf8(item.stringValue));
        if (item.commonKey == platform::kMetadataCommonKeyTitle) checkTitle(item.stringValue);
    }
    checkTitle(bytes);
    (void)platform::characterCount(bytes);
    return 0;
}
