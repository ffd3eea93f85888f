#pragma once
// The surface a picture of the screen is drawn on: a cairo image of the
// screen's pixels, drawn to in points (the scale applied once), with the few
// shapes, texts and images the view model needs. Text uses cairo's own simple
// text API with the fonts the machine has, so the same screen always gives
// the same pixels on one machine. Only the drawing sources of platform/ui
// include this header.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CairoLibrary.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace platform::ui {

class WebView;

class PictureCanvas {
public:
    // A transparent canvas of `width` by `height` points at `scale` pixels per point.
    PictureCanvas(double width, double height, double scale);
    ~PictureCanvas();
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;

    // False when no surface could be made (a size of 0, or beyond cairo's limits).
    bool ok() const { return cr_ != nullptr; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    cairo_t* context() const { return cr_; }

    // Drawing state: saved and restored in pairs; moves and transforms of the
    // coordinates; a clip to a rectangle (with rounded corners).
    void save();
    void restore();
    void translate(double x, double y);
    void transform(const AffineTransform& t);
    void clip(const Rect& r, double cornerRadius = 0);
    // What is drawn between the two calls is laid over the rest at `alpha`.
    void beginGroup();
    void endGroup(double alpha);

    void fillRect(const Rect& r, const Color& color, double cornerRadius = 0);
    void strokeRect(const Rect& r, const Color& color, double lineWidth, double cornerRadius = 0);
    void fillCircle(const Point& centre, double radius, const Color& color);
    void line(const Point& from, const Point& to, const Color& color, double lineWidth);
    // A linear gradient over `r`: the colours at their locations (spread evenly
    // without), from `start` to `end` in the rectangle's unit coordinates.
    void fillGradient(const Rect& r, const std::vector<Color>& colors, const std::vector<double>& locations,
                      const Point& start, const Point& end, double cornerRadius = 0);

    // The image into `r`, stretched to it; with `tint`, the image's shape filled
    // with that colour (a template image). False when its pixels cannot be read.
    bool drawImage(const Image& image, const Rect& r, const OptColor& tint = std::nullopt);
    // Pixels (RGBA, rows top first) stretched into `r` (a web engine's snapshot).
    void drawPixels(const Image::Pixels& pixels, const Rect& r);

    // Text in `box`: wrapped at blanks to the box's width (a word wider than
    // the box broken between its characters), at most `lines` lines (0: as
    // many as it takes), placed by `alignment` across and centred down the box
    // (from its top with `fromTop`). A single line that does not fit, or the
    // last of `lines` lines when text is left over, ends in an ellipsis.
    void drawText(const std::string& text, const Rect& box, const Font& font, const Color& color,
                  TextAlignment alignment, int lines = 1, bool fromTop = false);
    // The height `text` takes in `font` drawn `width` wide in at most `lines` lines.
    double textHeight(const std::string& text, double width, const Font& font, int lines = 0);
    // The height of one line of text in `font`.
    double lineHeight(const Font& font);
    // The width `text` takes on one line in `font`.
    double textWidth(const std::string& text, const Font& font);

    // The picture as a PNG file; false with the reason in `error` when it cannot be written.
    bool writePng(const std::string& path, std::string* error) const;
    // The pixels as RGBA, rows top first.
    Image::Pixels pixels() const;

private:
    void selectFont(const Font& font);
    // The lines drawText shows of `text` in the selected font.
    std::vector<std::string> textLines(const std::string& text, double width, int lines);
    void roundedRectPath(const Rect& r, double radius);
    void setColor(const Color& c);
    cairo_surface_t* imageSurface(const Image& image);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    // Decoded images of this picture, by file or by bytes (a cell's icon is drawn once a row).
    std::map<std::string, cairo_surface_t*> images_;
};

// Where a web view's page is drawn: the view's area of the canvas, in the
// view's own coordinates. `showAddress` writes the page's address as the
// picture shows it.
void drawWebView(PictureCanvas& canvas, WebView& view, const Rect& area,
                 const std::function<std::string(const std::string&)>& showAddress);

}  // namespace platform::ui
