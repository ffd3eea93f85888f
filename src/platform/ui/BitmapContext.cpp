#include "platform/ui/BitmapContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <cairo.h>

#include "platform/core/OnDemandLibrary.h"

namespace platform::ui {

namespace {

// cairo, opened the first time a bitmap context is made: with the X11 and xcb
// libraries it brings, it is about ten of the libraries every start would
// otherwise load, and few runs draw anything.
#define TOVIMAR_CAIRO_FUNCTIONS(X) \
    X(cairo_create) \
    X(cairo_destroy) \
    X(cairo_image_surface_create) \
    X(cairo_image_surface_get_data) \
    X(cairo_image_surface_get_stride) \
    X(cairo_line_to) \
    X(cairo_move_to) \
    X(cairo_scale) \
    X(cairo_set_line_width) \
    X(cairo_set_source_rgba) \
    X(cairo_stroke) \
    X(cairo_surface_destroy) \
    X(cairo_surface_flush) \
    X(cairo_surface_status) \
    X(cairo_translate)

TOVIMAR_FUNCTIONS_ON_DEMAND(CairoFunctions, cairo, TOVIMAR_CAIRO_FUNCTIONS, "cairo's", "libcairo.so.2")

}  // namespace

struct BitmapContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Impl() {
        if (cr) cairo().cairo_destroy(cr);
        if (surface) cairo().cairo_surface_destroy(surface);
    }
};

BitmapContext::BitmapContext(int width, int height) : impl_(std::make_unique<Impl>()) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    impl_->surface = cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo().cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) return;
    impl_->cr = cairo().cairo_create(impl_->surface);
    // Flip: the caller's y grows upwards from the bottom row.
    cairo().cairo_translate(impl_->cr, 0, height);
    cairo().cairo_scale(impl_->cr, 1, -1);
    width_ = width;
    height_ = height;
}

BitmapContext::~BitmapContext() = default;

void BitmapContext::setStrokeColor(const Color& c) {
    if (impl_->cr) cairo().cairo_set_source_rgba(impl_->cr, c.red, c.green, c.blue, c.alpha);
}

void BitmapContext::setLineWidth(double width) {
    if (impl_->cr) cairo().cairo_set_line_width(impl_->cr, width);
}

void BitmapContext::moveTo(double x, double y) {
    if (impl_->cr) cairo().cairo_move_to(impl_->cr, x, y);
}

void BitmapContext::lineTo(double x, double y) {
    if (impl_->cr) cairo().cairo_line_to(impl_->cr, x, y);
}

void BitmapContext::strokePath() {
    if (impl_->cr) cairo().cairo_stroke(impl_->cr);
}

std::optional<Image> BitmapContext::makeImage() const {
    if (!impl_->cr) return std::nullopt;
    cairo().cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo().cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo().cairo_image_surface_get_stride(impl_->surface);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint32_t argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
            const unsigned a = (argb >> 24) & 0xFF;
            auto un = [&](int shift) {
                unsigned v = (argb >> shift) & 0xFF;
                return static_cast<unsigned char>(a ? std::min(255u, v * 255 / a) : 0);
            };
            out[0] = un(16);
            out[1] = un(8);
            out[2] = un(0);
            out[3] = static_cast<unsigned char>(a);
        }
    return Image::fromPixels(width_, height_, rgba);
}

}  // namespace platform::ui
