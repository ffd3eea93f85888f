// Feeds any bytes to the two readers of pictures: the image loader (which
// reads the size of PNG, JPEG, GIF and BMP bytes) and the barcode decoder
// (stb, then ZBar, on a picture file). Neither may crash or read past the
// bytes; a size is never negative; every symbol found names its symbology.

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("image-bytes");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto image = platform::ui::Image::fromData(bytes)) {
        fuzz::check(std::isfinite(image->size.width) && image->size.width >= 0);
        fuzz::check(std::isfinite(image->size.height) && image->size.height >= 0);
    }
    auto file = world.scratchFile("picture");
    world.write(file, data, size);
    if (auto symbols = platform::ui::decodeBarcodes(file)) {
        for (const auto& symbol : *symbols) fuzz::check(!symbol.typeName.empty());
    }
    return 0;
}
