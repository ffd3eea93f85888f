// Feeds any bytes to the readers of the audio player's outside replies: the
// Last.fm track information (album art) and the App Store's look-up and song
// search. Any shape reads as an answer; nothing is read past what is there.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/AppStoreLookup.h"
#include "media/AudioLookups.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto art = tovimar::audio::readAlbumArtReply(bytes);
    check(art.replied || (!art.hasImages && art.address.empty()));
    check(art.hasImages || art.address.empty());

    auto store = tovimar::readAppStoreReply(bytes);
    check(store.replied || store.resultCount == 0);
    check(!store.storeAddress || store.resultCount > 0);
    return 0;
}
