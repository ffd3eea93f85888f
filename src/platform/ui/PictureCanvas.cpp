/*
 * Draws onto a cairo ARGB32 image surface sized in pixels, with the context scaled so callers work
 * in points, and gives it out as PNG or RGBA bytes. Shapes build a fresh path and fill or stroke
 * it; save and restore bracket changes to the transform, clip or source. Decoded images are cached
 * per canvas and freed with it; text is measured with the font selectFont last set.
 */
#include "platform/ui/PictureCanvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/FileWrites.h"

#include "platform/ui/TextLines.h"

namespace platform::ui {

namespace {

// cairo's limit on an image surface's side.
constexpr int kMaxSide = 32767;

// RGBA with straight alpha into cairo's native-endian ARGB with premultiplied alpha.
cairo_surface_t* surfaceFromPixels(const Image::Pixels& p) {
    // Rejects empty or over-large sides and a buffer shorter than width × height × 4 bytes; the
    // product is taken in size_t, not int.
    const auto& c = cairo();
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxSide || p.height > kMaxSide ||
        p.rgba.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4)
        return nullptr;
    cairo_surface_t* s = c.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    if (c.cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        c.cairo_surface_destroy(s);
        return nullptr;
    }
    // cairo needs a flush before its pixel data is written directly and mark_dirty after, so its
    // own caches see the new bytes.
    c.cairo_surface_flush(s);
    unsigned char* data = c.cairo_image_surface_get_data(s);
    // Rows can be padded, so each row starts at y × stride, not y × width × 4.
    const int stride = c.cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* in = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            // Each pixel is one 32-bit word with alpha in the high byte, so the byte order follows
            // the machine, as CAIRO_FORMAT_ARGB32 expects.
            const std::uint32_t a = in[3];
            // Premultiplies with rounding: a value of 200 at alpha 128 becomes (25600 + 127) / 255
            // = 100.
            auto pre = [a](unsigned char v) { return static_cast<std::uint32_t>((v * a + 127) / 255); };
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
        }
    c.cairo_surface_mark_dirty(s);
    return s;
}

bool containsWord(const std::string& name, const char* word) {
    // Only the name is lowered, so `word` must be given in lower case, as every caller here does.
    std::string lower = name, w = word;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return lower.find(w) != std::string::npos;
}

}  // namespace

PictureCanvas::PictureCanvas(double width, double height, double scale) {
    const auto& c = cairo();
    // Points times scale, rounded to whole pixels: 100.4 points at scale 2 gives 201. A side under
    // one pixel or over cairo's limit leaves the canvas without a surface.
    const double w = std::round(width * scale), h = std::round(height * scale);
    if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return;
    pixelWidth_ = static_cast<int>(w);
    pixelHeight_ = static_cast<int>(h);
    surface_ = c.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    if (c.cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cr_ = c.cairo_create(surface_);
    c.cairo_scale(cr_, scale, scale);
}

PictureCanvas::~PictureCanvas() {
    const auto& c = cairo();
    // The cache also holds null entries for images that failed to decode; those are skipped.
    for (auto& [key, s] : images_)
        if (s) c.cairo_surface_destroy(s);
    if (cr_) c.cairo_destroy(cr_);
    if (surface_) c.cairo_surface_destroy(surface_);
}

void PictureCanvas::save() { cairo().cairo_save(cr_); }
void PictureCanvas::restore() { cairo().cairo_restore(cr_); }
void PictureCanvas::translate(double x, double y) { cairo().cairo_translate(cr_, x, y); }

void PictureCanvas::transform(const AffineTransform& t) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo().cairo_transform(cr_, &m);
}

void PictureCanvas::setColor(const Color& c) { cairo().cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void PictureCanvas::roundedRectPath(const Rect& r, double radius) {
    const auto& c = cairo();
    c.cairo_new_path(cr_);
    // The radius shrinks to half the shorter side: a 100 × 40 rectangle with radius 30 gets 20, a
    // pill; zero or less draws a plain rectangle.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        c.cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        return;
    }
    constexpr double kQuarter = M_PI / 2;
    // A new sub-path keeps the first arc from joining a current point; the arcs run clockwise in
    // y-down space from the top-right corner.
    c.cairo_new_sub_path(cr_);
    c.cairo_arc(cr_, r.maxX() - radius, r.y() + radius, radius, -kQuarter, 0);
    c.cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, kQuarter);
    c.cairo_arc(cr_, r.x() + radius, r.maxY() - radius, radius, kQuarter, 2 * kQuarter);
    c.cairo_arc(cr_, r.x() + radius, r.y() + radius, radius, 2 * kQuarter, 3 * kQuarter);
    c.cairo_close_path(cr_);
}

void PictureCanvas::clip(const Rect& r, double cornerRadius) {
    roundedRectPath(r, cornerRadius);
    // The clip narrows any clip already set and lasts until restore, so callers bracket it with
    // save.
    cairo().cairo_clip(cr_);
}

void PictureCanvas::beginGroup() { cairo().cairo_push_group(cr_); }

void PictureCanvas::endGroup(double alpha) {
    cairo().cairo_pop_group_to_source(cr_);
    cairo().cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
}

void PictureCanvas::fillRect(const Rect& r, const Color& color, double cornerRadius) {
    roundedRectPath(r, cornerRadius);
    setColor(color);
    cairo().cairo_fill(cr_);
}

void PictureCanvas::strokeRect(const Rect& r, const Color& color, double lineWidth, double cornerRadius) {
    // The border lies inside the rectangle, as a layer's border does.
    const double half = lineWidth / 2;
    roundedRectPath(Rect(r.x() + half, r.y() + half, r.width() - lineWidth, r.height() - lineWidth),
                    std::max(0.0, cornerRadius - half));
    setColor(color);
    cairo().cairo_set_line_width(cr_, lineWidth);
    cairo().cairo_stroke(cr_);
}

void PictureCanvas::fillCircle(const Point& centre, double radius, const Color& color) {
    const auto& c = cairo();
    c.cairo_new_path(cr_);
    c.cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * M_PI);
    setColor(color);
    c.cairo_fill(cr_);
}

void PictureCanvas::line(const Point& from, const Point& to, const Color& color, double lineWidth) {
    const auto& c = cairo();
    c.cairo_new_path(cr_);
    c.cairo_move_to(cr_, from.x, from.y);
    c.cairo_line_to(cr_, to.x, to.y);
    setColor(color);
    c.cairo_set_line_width(cr_, lineWidth);
    c.cairo_stroke(cr_);
}

void PictureCanvas::fillGradient(const Rect& r, const std::vector<Color>& colors, const std::vector<double>& locations,
                                 const Point& start, const Point& end, double cornerRadius) {
    if (colors.empty()) return;
    const auto& c = cairo();
    // start and end are unit coordinates within the rectangle: (0, 0) to (0, 1) runs from its top
    // edge to its bottom edge.
    cairo_pattern_t* pattern =
        c.cairo_pattern_create_linear(r.x() + start.x * r.width(), r.y() + start.y * r.height(),
                                      r.x() + end.x * r.width(), r.y() + end.y * r.height());
    const bool placed = locations.size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Locations count only when there is one per colour; otherwise stops are spread evenly,
        // three colours at 0, 0.5 and 1, a single colour at 0.
        double at = placed ? locations[i] : colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1);
        const Color& col = colors[i];
        c.cairo_pattern_add_color_stop_rgba(pattern, at, col.red, col.green, col.blue, col.alpha);
    }
    roundedRectPath(r, cornerRadius);
    c.cairo_set_source(cr_, pattern);
    c.cairo_fill(cr_);
    c.cairo_pattern_destroy(pattern);
}

cairo_surface_t* PictureCanvas::imageSurface(const Image& image) {
    // One decoding per picture for each file or bytes.
    std::string key = !image.path.empty() ? "file:" + image.path
                      : image.data        ? "data:" + std::to_string(reinterpret_cast<std::uintptr_t>(image.data.get()))
                                          : "";
    // The key is the file path or the data buffer's address, so images sharing one buffer share
    // one surface; an image with neither draws nothing and is not cached.
    if (key.empty()) return nullptr;
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    auto pixels = image.pixels();
    cairo_surface_t* s = pixels ? surfaceFromPixels(*pixels) : nullptr;
    // A failed decode is cached as null too, so it is not retried on every draw.
    images_[key] = s;
    return s;
}

bool PictureCanvas::drawImage(const Image& image, const Rect& r, const OptColor& tint) {
    cairo_surface_t* s = imageSurface(image);
    if (!s || r.width() <= 0 || r.height() <= 0) return false;
    const auto& c = cairo();
    const double pw = c.cairo_image_surface_get_width(s), ph = c.cairo_image_surface_get_height(s);
    save();
    c.cairo_translate(cr_, r.x(), r.y());
    // Maps the surface's pixels onto the rectangle whatever the image's size; restore undoes this
    // and the source.
    c.cairo_scale(cr_, r.width() / pw, r.height() / ph);
    if (tint) {
        setColor(*tint);
        // With a tint, only the image's alpha is used, as a mask painted in the tint colour.
        c.cairo_mask_surface(cr_, s, 0, 0);
    } else {
        c.cairo_set_source_surface(cr_, s, 0, 0);
        c.cairo_new_path(cr_);
        c.cairo_rectangle(cr_, 0, 0, pw, ph);
        c.cairo_fill(cr_);
    }
    restore();
    return true;
}

void PictureCanvas::drawPixels(const Image::Pixels& pixels, const Rect& r) {
    // Raw pixels are converted on every call and freed after drawing, not cached.
    cairo_surface_t* s = surfaceFromPixels(pixels);
    if (!s) return;
    const auto& c = cairo();
    save();
    c.cairo_translate(cr_, r.x(), r.y());
    c.cairo_scale(cr_, r.width() / pixels.width, r.height() / pixels.height);
    c.cairo_set_source_surface(cr_, s, 0, 0);
    c.cairo_new_path(cr_);
    c.cairo_rectangle(cr_, 0, 0, pixels.width, pixels.height);
    c.cairo_fill(cr_);
    restore();
    c.cairo_surface_destroy(s);
}

void PictureCanvas::selectFont(const Font& font) {
    // "System", "System-Bold": the machine's sans-serif; "Oswald-Light": the
    // family before the dash, which the machine may replace by one it has.
    std::string family = font.name.rfind("System", 0) == 0 || font.name.empty()
                             ? "sans-serif"
                             : font.name.substr(0, font.name.find('-'));
    const auto& c = cairo();
    // Slant and weight come from words anywhere in the name, in any case: "System-Bold" is bold
    // sans-serif, "Oswald-BoldItalic" bold italic Oswald.
    c.cairo_select_font_face(cr_, family.c_str(),
                             containsWord(font.name, "italic") || containsWord(font.name, "oblique")
                                 ? CAIRO_FONT_SLANT_ITALIC
                                 : CAIRO_FONT_SLANT_NORMAL,
                             containsWord(font.name, "bold") ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A size of zero or less falls back to 17.
    c.cairo_set_font_size(cr_, font.size > 0 ? font.size : 17);
}

double PictureCanvas::textWidth(const std::string& text, const Font& font) {
    selectFont(font);
    cairo_text_extents_t e;
    cairo().cairo_text_extents(cr_, text.c_str(), &e);
    // The advance, where following text would start, rather than the drawn ink's width.
    return e.x_advance;
}

std::vector<std::string> PictureCanvas::textLines(const std::string& text, double width, int lines) {
    // Measures with the font already selected on the context, so callers select it first, as
    // textHeight (through lineHeight) and drawText do.
    return layOutLines(text, width, lines, [this](const std::string& s) {
        cairo_text_extents_t e;
        cairo().cairo_text_extents(cr_, s.c_str(), &e);
        return e.x_advance;
    });
}

double PictureCanvas::lineHeight(const Font& font) {
    selectFont(font);
    cairo_font_extents_t fe;
    cairo().cairo_font_extents(cr_, &fe);
    return fe.height;
}

double PictureCanvas::textHeight(const std::string& text, double width, const Font& font, int lines) {
    if (text.empty() || width <= 0) return 0;
    // lineHeight selects the font that textLines then measures with, so this order matters; empty
    // text or a width of zero or less gives zero.
    const double line = lineHeight(font);
    return line * static_cast<double>(textLines(text, width, lines).size());
}

void PictureCanvas::drawText(const std::string& text, const Rect& box, const Font& font, const Color& color,
                             TextAlignment alignment, int lines, bool fromTop) {
    if (text.empty() || box.width() <= 0) return;
    const auto& c = cairo();
    selectFont(font);
    const std::vector<std::string> shown = textLines(text, box.width(), lines);
    cairo_font_extents_t fe;
    c.cairo_font_extents(cr_, &fe);
    const double total = fe.height * static_cast<double>(shown.size());
    // Centred vertically unless fromTop; text taller than the box starts above it and is clipped.
    double y = fromTop ? box.y() : box.y() + (box.height() - total) / 2;
    save();
    clip(box);
    setColor(color);
    for (const auto& l : shown) {
        cairo_text_extents_t e;
        c.cairo_text_extents(cr_, l.c_str(), &e);
        double x = box.x();
        // Alignment uses each line's advance: a 60-point line in a 100-point box starts 20 points
        // in when centred, 40 when right-aligned.
        if (alignment == TextAlignment::Center) x += (box.width() - e.x_advance) / 2;
        if (alignment == TextAlignment::Right) x += box.width() - e.x_advance;
        // cairo places text by its baseline, so each line is drawn one ascent below its top.
        c.cairo_move_to(cr_, x, y + fe.ascent);
        c.cairo_show_text(cr_, l.c_str());
        y += fe.height;
    }
    restore();
}

bool PictureCanvas::writePng(const std::string& path, std::string* error) const {
    if (!ok()) {
        if (error) *error = "nothing to draw on";
        return false;
    }
    const auto& c = cairo();
    // Flushes pending drawing so the PNG holds every operation so far; the encoder appends its
    // chunks to the string through the closure.
    c.cairo_surface_flush(surface_);
    std::string png;
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = c.cairo_surface_write_to_png_stream(surface_, append, &png);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = c.cairo_status_to_string(status);
        return false;
    }
    // The picture is the host's, as a screenshot is the user's: it comes into
    // the app's home (or wherever it is asked for) from outside the app, into
    // a folder that is there.
    const std::filesystem::path file(path);
    std::error_code ec;
    // The folder must already exist; a bare file name, with no parent part, skips the check.
    if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)) {
        if (error) *error = "its folder does not exist";
        return false;
    }
    if (files::arrive(file, png)) return true;
    // Reports the system's error text from errno when the write fails.
    if (error) *error = std::strerror(errno);
    return false;
}

Image::Pixels PictureCanvas::pixels() const {
    Image::Pixels out;
    // A default Pixels when the canvas cannot draw.
    if (!ok()) return out;
    out.width = pixelWidth_;
    out.height = pixelHeight_;
    out.rgba = rgbaOfSurface(surface_);
    return out;
}

}  // namespace platform::ui
