#pragma once
// Images: from the bundle by name, from a file, or from encoded bytes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// natural size in points (pixels divided by the @2x/@3x scale of its file name).
struct Image {
    std::string name;  // bundle name or file name
    std::string path;  // the file, when it came from one
    Size size;
    double scale = 1;
    std::shared_ptr<const std::string> data;  // encoded bytes when made from data

    // Looks the name up in the bundle root, then in www/; tries name@2x and @3x
    // variants of a name without them. No value when no such image exists.
    static std::optional<Image> named(const std::string& name);
    static std::optional<Image> fromFile(const std::string& path);
    // Decodes the size of PNG, JPEG, GIF or BMP bytes; no value when they are not an image.
    static std::optional<Image> fromData(const std::string& bytes, double scale = 1);
    // An image of `width` x `height` RGBA pixels (4 bytes each, rows top first),
    // kept as PNG bytes. No value when the buffer does not hold that many pixels.
    static std::optional<Image> fromPixels(int width, int height, const std::vector<unsigned char>& rgba,
                                           double scale = 1);

    // The decoded pixels, RGBA with 8 bits a channel; no value when the bytes or
    // the file cannot be read as an image, or when the header claims more
    // pixels than the setting "images.maxPixels" allows (default 50 million):
    // a header of a few bytes can claim a picture of gigabytes, and decoders
    // fill what the data lacks.
    struct Pixels {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
    };
    std::optional<Pixels> pixels() const;
    inline static constexpr const char* kMaxPixelsKey = "images.maxPixels";
    // Whether a picture of that size may be decoded (every decoder asks first).
    static bool decodableSize(int width, int height);
    // The pixels encoded as PNG, or as JPEG of `quality` (0 to 1); the same
    // pixels always give the same bytes. No value without readable pixels, nor
    // for a size the format cannot hold (JPEG: at most 65,535 a side).
    std::optional<std::string> pngData() const;
    std::optional<std::string> jpegData(double quality) const;
};

}  // namespace platform::ui
