/*
 * Wraps the PDF engine module, loaded on first use, behind PdfDocument. open checks for a regular
 * file before asking the engine, and keeps a null handle for any failure, so numberOfPages is 0
 * and every page query returns no value. mediaBox turns page numbers from 1 into engine indices
 * from 0; render uses it to size and bound the bitmap, then copies the engine's rows into a
 * PdfPageImage through a callback. image() then turns those pixels into a view image.
 */
#include "reading/PdfDocument.h"

#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"
#include "reading/BookPaths.h"
#include "reading/PdfEngine.h"
#include "platform/core/ModuleFolder.h"

namespace tovimar::reading {

namespace {

// Bitmaps above this many pixels are refused rather than allocated.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;
// Besides the total pixel count, each side of a drawn page is capped on its own.
constexpr double kMaxSide = 32768;

// The engine functions, listed once so the on-demand loader can look each one up by name.
#define TOVIMAR_PDF_FUNCTIONS(X) \
    X(tovimar_pdf_open)          \
    X(tovimar_pdf_close)         \
    X(tovimar_pdf_pages)         \
    X(tovimar_pdf_media_box)     \
    X(tovimar_pdf_render)

// The engine module, opened from the build's modules folder the first time a
// document is.
TOVIMAR_FUNCTIONS_ON_DEMAND(PdfEngine, engine, TOVIMAR_PDF_FUNCTIONS, "the PDF engine's",
                            (std::string(platform::moduleFolder()) + "/libtovimar_pdf.so").c_str())

// The engine's complaints about damaged files go to the debug log, not stderr.
void logEngineMessage(const char* message) { platform::debugLog("pdf: %s", message); }

}  // namespace

platform::ui::Image PdfPageImage::image() const {
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    // Byte extraction from 0xAARRGGBB into RGBA order. Example: 0xFF102030 becomes 0x10, 0x20,
    // 0x30, 0xFF.
    for (std::uint32_t argb : pixels) {
        // Drawn on opaque white, so the premultiplied colours are the colours.
        rgba.push_back(static_cast<unsigned char>(argb >> 16));
        rgba.push_back(static_cast<unsigned char>(argb >> 8));
        rgba.push_back(static_cast<unsigned char>(argb));
        rgba.push_back(static_cast<unsigned char>(argb >> 24));
    }
    // A failed conversion yields a default Image, which still gets the name and the point size
    // below.
    platform::ui::Image out = platform::ui::Image::fromPixels(width, height, rgba).value_or(platform::ui::Image{});
    out.name = "pdf page";
    out.size = size;
    return out;
}

std::shared_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path) {
    std::shared_ptr<PdfDocument> doc(new PdfDocument());
    std::error_code ec;
    // The error_code overload does not throw; a missing path returns a document with a null
    // handle, which reads as zero pages.
    if (!std::filesystem::is_regular_file(path, ec)) return doc;
    doc->document_ = engine().tovimar_pdf_open(path.c_str(), &logEngineMessage);
    return doc;
}

PdfDocument::~PdfDocument() {
    // Copies are deleted, so one document owns the handle and closes it once.
    if (document_) engine().tovimar_pdf_close(document_);
}

int PdfDocument::numberOfPages() const { return document_ ? engine().tovimar_pdf_pages(document_) : 0; }

std::optional<platform::ui::Rect> PdfDocument::mediaBox(int number) const {
    // For a null handle numberOfPages is 0, so every number is refused here and the engine never
    // sees a null document.
    if (number < 1 || number > numberOfPages()) return std::nullopt;
    double box[4] = {};
    if (!engine().tovimar_pdf_media_box(document_, number - 1, box)) return std::nullopt;
    return platform::ui::Rect(box[0], box[1], box[2], box[3]);
}

std::optional<PdfPageImage> PdfDocument::render(int number, double scale) const {
    auto box = mediaBox(number);
    if (!box || !(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    // Example: a 612 x 792 box at scale 0.5 gives 306 x 396, or 121176 pixels.
    double w = box->width() * scale, h = box->height() * scale;
    // The negated test also rejects NaN sizes.
    if (!(w >= 1 && h >= 1) || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return std::nullopt;

    PdfPageImage out;
    out.scale = scale;
    out.size = {w, h};
    // Captureless, so it converts to the engine's plain C sink; `out` travels as the user pointer.
    // Rows are copied one at a time because `rowBytes` may exceed the packed row width.
    auto copy = [](void* user, int width, int height, int rowBytes, const unsigned char* pixels) {
        auto* image = static_cast<PdfPageImage*>(user);
        // A sink call with bad sizes leaves the pixels empty, which the check after rendering
        // treats as failure.
        if (width <= 0 || height <= 0 || rowBytes < width * static_cast<int>(sizeof(std::uint32_t))) return;
        image->width = width;
        image->height = height;
        image->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&image->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                        pixels + static_cast<std::ptrdiff_t>(y) * rowBytes,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    };
    // The scale is pixels per point and a point is 1/72 inch, so the dpi is 72 x scale. The stored
    // width and height come from the sink, not from w and h.
    if (!engine().tovimar_pdf_render(document_, number - 1, 72.0 * scale, copy, &out) || out.pixels.empty())
        return std::nullopt;
    return out;
}

std::shared_ptr<PdfDocument> openPdfAtPath(std::string_view pagePath) {
    auto path = readerPdfPath(pagePath);
    // A refused path becomes an empty path, which fails the regular-file test and so opens an
    // empty book.
    if (!path) platform::debugLog("pdf: the path is refused");
    return PdfDocument::open(path.value_or(std::filesystem::path()));
}

// Example: a 768-wide view over a 612-wide box gives 1.25; in landscape on a tablet that becomes
// 0.9. A 320-wide phone view gives about 0.52, which becomes 0.4 in landscape. A scale at or below
// the cap is kept.
double pdfPageScale(double viewWidth, double mediaBoxWidth, bool landscape, bool tablet) {
    if (!(mediaBoxWidth > 0) || !std::isfinite(viewWidth)) return 0;
    double scale = viewWidth / mediaBoxWidth;
    if (landscape) {
        if (tablet && scale > 0.8) scale = 0.9;
        if (!tablet && scale > 0.3) scale = 0.4;
    }
    return scale;
}

}  // namespace tovimar::reading
