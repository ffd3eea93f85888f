// Feeds any text to the reader of a shared picture (`coloringbooksu`): the
// text after "booksu" through the lenient Base64 decoding, then the image
// decoder, then the pixels and their JPEG encoding as a mail attachment would
// take them. Nothing may crash or read past the bytes; the decoding never
// gives more bytes than three for every four characters; decoded pixels fill
// the picture exactly. Pictures past 4096 x 4096 are not decoded (as in
// gallery_image).

#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/text/Crypto.h"
#include "platform/ui/Image.h"
#include "router/SharingCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("shared-picture", {{platform::ui::Image::kMaxPixelsKey, "16777216"}});
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::check(platform::crypto::base64DecodeLenient(text).size() <= text.size() / 4 * 3 + 2);
    auto picture = tovimar::router::sharing::sharedPicture("coloringbooksu:" + text);
    if (!picture) return 0;
    if (auto pixels = picture->pixels()) {
        fuzz::check(pixels->width > 0 && pixels->height > 0);
        fuzz::check(pixels->rgba.size() == static_cast<std::size_t>(pixels->width) * pixels->height * 4);
        if (pixels->rgba.size() <= 1 << 20) fuzz::check(picture->jpegData(0.9).has_value());
    }
    return 0;
}
