// Feeds any bytes to the metadata reader as a media file held in memory (a
// custom reader, no protocol at all) and as an ICY metadata packet, and checks
// that every text comes out as UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/media/MediaInput.h"
#include "platform/media/Metadata.h"
#include "platform/net/Url.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkItems(const std::vector<platform::MetadataItem>& items) {
    for (const auto& item : items) {
        check(platform::isValidUtf8(item.stringValue));
        check(!item.commonKey.empty() || item.keySpace == platform::kMetadataKeySpaceIcy);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    platform::MediaOpenOptions options;
    options.timeoutSeconds = 2;
    if (auto input = platform::MediaInput::openMemory(bytes, options)) {
        checkItems(input->commonMetadata());
        if (auto seconds = input->durationSeconds()) check(*seconds > 0);
        (void)input->attachedPicture();
        check(!input->icyMetadataPacket());
    }

    auto items = platform::parseIcyMetadata(bytes, 1.0);
    checkItems(items);
    check(items.size() <= size);
    return 0;
}
