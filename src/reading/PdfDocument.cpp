#include "reading/PdfDocument.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "platform/core/Log.h"
#include "reading/BookPaths.h"

namespace tovimar::reading {

namespace {

// Bitmaps above this many pixels are refused rather than allocated.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;
constexpr double kMaxSide = 32768;

// poppler's complaints about damaged files go to the debug log, not stderr.
void routePopplerMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        poppler::set_debug_error_function(
            [](const std::string& message, void*) { platform::debugLog("pdf: %s", message.c_str()); }, nullptr);
    });
}

}  // namespace

platform::ui::Image PdfPageImage::image() const {
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (std::uint32_t argb : pixels) {
        // Drawn on opaque white, so the premultiplied colours are the colours.
        rgba.push_back(static_cast<unsigned char>(argb >> 16));
        rgba.push_back(static_cast<unsigned char>(argb >> 8));
        rgba.push_back(static_cast<unsigned char>(argb));
        rgba.push_back(static_cast<unsigned char>(argb >> 24));
    }
    platform::ui::Image out = platform::ui::Image::fromPixels(width, height, rgba).value_or(platform::ui::Image{});
    out.name = "pdf page";
    out.size = size;
    return out;
}

std::shared_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path) {
    routePopplerMessages();
    std::shared_ptr<PdfDocument> doc(new PdfDocument());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return doc;
    doc->document_.reset(poppler::document::load_from_file(path.string()));
    if (doc->document_ && doc->document_->is_locked()) doc->document_.reset();
    return doc;
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::numberOfPages() const { return document_ ? document_->pages() : 0; }

std::optional<platform::ui::Rect> PdfDocument::mediaBox(int number) const {
    if (number < 1 || number > numberOfPages()) return std::nullopt;
    std::unique_ptr<poppler::page> page(document_->create_page(number - 1));
    if (!page) return std::nullopt;
    poppler::rectf box = page->page_rect(poppler::media_box);
    return platform::ui::Rect(box.x(), box.y(), box.width(), box.height());
}

std::optional<PdfPageImage> PdfDocument::render(int number, double scale) const {
    auto box = mediaBox(number);
    if (!box || !(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    double w = box->width() * scale, h = box->height() * scale;
    if (!(w >= 1 && h >= 1) || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return std::nullopt;

    std::unique_ptr<poppler::page> page(document_->create_page(number - 1));
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xffffffff);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    poppler::image drawn = renderer.render_page(page.get(), 72.0 * scale, 72.0 * scale);
    if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32) return std::nullopt;

    PdfPageImage out;
    out.width = drawn.width();
    out.height = drawn.height();
    out.scale = scale;
    out.size = {w, h};
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)],
                    drawn.const_data() + static_cast<std::ptrdiff_t>(y) * drawn.bytes_per_row(),
                    static_cast<std::size_t>(out.width) * sizeof(std::uint32_t));
    return out;
}

std::shared_ptr<PdfDocument> openPdfAtPath(std::string_view pagePath) {
    auto path = readerPdfPath(pagePath);
    if (!path) platform::debugLog("pdf: the path is refused");
    return PdfDocument::open(path.value_or(std::filesystem::path()));
}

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
