// Pixels of an image and its PNG and JPEG encodings, on stb (its PNG writer
// deflating with zlib, StbImage.cpp). The encoders add nothing that changes
// from one run to the next (no time, no random data), so the same pixels
// always give the same bytes.

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/Image.h"

namespace platform::ui {

namespace {

void appendBytes(void* context, void* data, int size) {
    if (size > 0)
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

bool holdsPixels(int width, int height, std::size_t bytes) {
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= INT_MAX / 4 &&
           bytes == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// The encoders write what they are given without a word: a JPEG side is a
// 16-bit field, and the PNG writer keeps its filtered rows (one filter byte
// each) in an int-sized buffer.
bool pngHolds(const Image::Pixels& p) { return (4LL * p.width + 1) * p.height <= INT_MAX; }
bool jpegHolds(const Image::Pixels& p) { return p.width <= 0xFFFF && p.height <= 0xFFFF; }

std::optional<std::string> encodePng(const Image::Pixels& p) {
    if (!pngHolds(p)) return std::nullopt;
    std::string out;
    if (!stbi_write_png_to_func(appendBytes, &out, p.width, p.height, 4, p.rgba.data(), p.width * 4) || out.empty())
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<Image::Pixels> Image::pixels() const {
    std::string bytes;
    if (data) {
        bytes = *data;
    } else if (!path.empty()) {
        auto file = readFile(path);
        if (!file) return std::nullopt;
        bytes = std::move(*file);
    }
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int w = 0, h = 0, comp = 0;
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(encoded, size, &w, &h, &comp) || !decodableSize(w, h)) return std::nullopt;
    stbi_uc* decoded = stbi_load_from_memory(encoded, size, &w, &h, &comp, 4);
    if (!decoded) return std::nullopt;
    // The size the header gave is the size decoded; ask again all the same.
    if (!decodableSize(w, h)) {
        stbi_image_free(decoded);
        return std::nullopt;
    }
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(decoded, decoded + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(decoded);
    return p;
}

bool Image::decodableSize(int width, int height) {
    return width > 0 && height > 0 && static_cast<double>(width) * height <= Settings::number(kMaxPixelsKey);
}

std::optional<Image> Image::fromPixels(int width, int height, const std::vector<unsigned char>& rgba, double scale) {
    if (!holdsPixels(width, height, rgba.size())) return std::nullopt;
    auto png = encodePng(Pixels{width, height, rgba});
    if (!png) return std::nullopt;
    return fromData(*png, scale);
}

std::optional<std::string> Image::pngData() const {
    auto p = pixels();
    if (!p) return std::nullopt;
    return encodePng(*p);
}

std::optional<std::string> Image::jpegData(double quality) const {
    auto p = pixels();
    if (!p || !jpegHolds(*p)) return std::nullopt;
    if (std::isnan(quality)) quality = 1;
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    std::string out;
    // JPEG has no alpha: the encoder takes the colour channels and leaves alpha out.
    if (!stbi_write_jpg_to_func(appendBytes, &out, p->width, p->height, 4, p->rgba.data(), std::max(q, 1)) ||
        out.empty())
        return std::nullopt;
    return out;
}

}  // namespace platform::ui
