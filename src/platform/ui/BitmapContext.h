#pragma once
// A bitmap drawing context (cairo): ARGB pixels with premultiplied alpha, one
// pixel per point, starting fully transparent, with the origin at the bottom
// left as the platform's bitmap contexts have it. Paths of straight segments
// are stroked in a colour and width; the result becomes an image.

#include <memory>
#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace platform::ui {

class BitmapContext {
public:
    // A context of `width` by `height` pixels; sizes of 0 or less make an
    // empty context on which drawing does nothing.
    BitmapContext(int width, int height);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    // Path building, in the context's coordinates (y up from the bottom).
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void strokePath();
    // The pixels as an image (RGBA, top row first); none for an empty context.
    std::optional<Image> makeImage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::ui
