/*
 * Backs the bitmap context with a cairo image surface and a cairo context, both held in Impl. If
 * the constructor rejects the size or the surface fails, `cr` stays null. Every drawing method
 * then does nothing, and makeImage returns no value. makeImage turns the surface's pixels into an
 * Image through rgbaOfSurface.
 */
#include "platform/ui/BitmapContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui/CairoLibrary.h"

namespace platform::ui {

struct BitmapContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // Destroys the context before the surface. Either pointer may be null when the constructor
    // stopped early.
    ~Impl() {
        if (cr) cairo().cairo_destroy(cr);
        if (surface) cairo().cairo_surface_destroy(surface);
    }
};

BitmapContext::BitmapContext(int width, int height) : impl_(std::make_unique<Impl>()) {
    // Sizes outside 1..16384 return here with no surface, so width() and height() stay 0.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    impl_->surface = cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A surface in error is kept only so the destructor frees it; `cr` stays null and the sizes
    // stay 0, so the context acts as empty.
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
    return Image::fromPixels(width_, height_, rgbaOfSurface(impl_->surface));
}

}  // namespace platform::ui
