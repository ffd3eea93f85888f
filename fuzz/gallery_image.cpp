// Feeds any bytes to the path a gallery picture takes: decoded as the pager
// does when a fetch ends (Image::fromData), then encoded again as saving and
// sharing do (PNG for the album, JPEG for mail), and each encoding read back.
// Nothing may crash; a picture that decodes keeps its size through every
// encoding that takes it (an encoder refuses a size its format cannot hold).
// Pictures past 4096 x 4096 are not decoded here: headers may claim pictures
// far larger than their bytes, and their pixels are not worth the time.

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("gallery-image", {{platform::ui::Image::kMaxPixelsKey, "16777216"}});
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto image = platform::ui::Image::fromData(bytes);
    if (!image) return 0;
    fuzz::check(std::isfinite(image->size.width) && image->size.width >= 0);
    fuzz::check(std::isfinite(image->size.height) && image->size.height >= 0);
    for (auto encoded : {image->pngData(), image->jpegData(1.0)}) {
        if (!encoded) continue;
        auto again = platform::ui::Image::fromData(*encoded);
        fuzz::check(again.has_value());
        if (again) {
            fuzz::check(again->size.width == image->size.width);
            fuzz::check(again->size.height == image->size.height);
        }
    }
    return 0;
}
