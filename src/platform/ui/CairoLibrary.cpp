/*
 * Loads cairo's function table, empties the text caches of cairo and fontconfig on request, and
 * converts cairo's premultiplied ARGB surfaces into straight-alpha RGBA bytes. rgbaOfSurface reads
 * the surface memory directly. It therefore flushes pending drawing first and steps through rows
 * by the surface's stride, not by its width.
 */
#include "platform/ui/CairoLibrary.h"

#include <algorithm>
#include <cstdint>

#include <fontconfig/fontconfig.h>

namespace platform::ui {

TOVIMAR_FUNCTIONS_LOADER(CairoFunctions, cairo, TOVIMAR_CAIRO_FUNCTIONS, "cairo's", "libcairo.so.2")

namespace {

// fontconfig comes with cairo (which finds fonts through it): opening it again gives the same library.
#define TOVIMAR_FONTCONFIG_FUNCTIONS(X) X(FcFini)
TOVIMAR_FUNCTIONS_ON_DEMAND(FontconfigFunctions, fontconfig, TOVIMAR_FONTCONFIG_FUNCTIONS, "fontconfig's",
                            "libfontconfig.so.1")

}  // namespace

// Resets cairo's static data first, then finalises fontconfig.
void releaseTextCaches() {
    cairo().cairo_debug_reset_static_data();
    fontconfig().FcFini();
}

std::vector<unsigned char> rgbaOfSurface(cairo_surface_t* surface) {
    const auto& c = cairo();
    // Without this flush, drawing that cairo still holds back could be missing from the bytes read
    // below.
    c.cairo_surface_flush(surface);
    const unsigned char* data = c.cairo_image_surface_get_data(surface);
    const int stride = c.cairo_image_surface_get_stride(surface);
    const int width = c.cairo_image_surface_get_width(surface), height = c.cairo_image_surface_get_height(surface);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel is one native-endian 32-bit word with alpha in the top byte. Rows are
            // `stride` bytes apart, which may be more than width × 4.
            std::uint32_t argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const unsigned a = (argb >> 24) & 0xFF;
            auto un = [&](int shift) {
                unsigned v = (argb >> shift) & 0xFF;
                // Undoes premultiplication. With alpha 128, a stored 64 becomes 64 × 255 / 128 =
                // 127. The min caps values above 255, and a fully transparent pixel gets 0 in
                // every colour channel.
                return static_cast<unsigned char>(a ? std::min(255u, v * 255 / a) : 0);
            };
            out[0] = un(16);
            out[1] = un(8);
            out[2] = un(0);
            out[3] = static_cast<unsigned char>(a);
        }
    return rgba;
}

}  // namespace platform::ui
