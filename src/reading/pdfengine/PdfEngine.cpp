// The PDF engine module over poppler (see reading/PdfEngine.h). Nothing thrown
// inside poppler crosses the C interface.

#include "reading/PdfEngine.h"

#include <atomic>
#include <memory>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

namespace {

// The current log callback; poppler's message hook reads it on every message, because the hook's
// own user pointer is left null.
std::atomic<TovimarPdfLog> logTo{nullptr};

void routeMessages(TovimarPdfLog log) {
    // A null log leaves any earlier routing in place.
    if (!log) return;
    // The hook is installed only when the callback changes; since it reads logTo on every message,
    // switching callbacks takes effect at once.
    if (logTo.exchange(log) == log) return;
    poppler::set_debug_error_function(
        [](const std::string& message, void*) {
            if (TovimarPdfLog to = logTo.load()) to(message.c_str());
        },
        nullptr);
}

poppler::document* documentOf(void* handle) { return static_cast<poppler::document*>(handle); }

// An index outside 0 to pages()-1, or a null handle, yields no page, which each caller reports as
// 0.
std::unique_ptr<poppler::page> pageOf(void* handle, int index) {
    poppler::document* document = documentOf(handle);
    if (!document || index < 0 || index >= document->pages()) return nullptr;
    return std::unique_ptr<poppler::page>(document->create_page(index));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* tovimar_pdf_open(const char* path, TovimarPdfLog log) {
    try {
        routeMessages(log);
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path ? path : ""));
        // A locked (password-protected) document counts as a failure. On success the caller owns
        // the handle until tovimar_pdf_close.
        if (!document || document->is_locked()) return nullptr;
        return document.release();
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void tovimar_pdf_close(void* document) { delete documentOf(document); }

__attribute__((visibility("default"))) int tovimar_pdf_pages(void* document) {
    try {
        return document ? documentOf(document)->pages() : 0;
    } catch (...) {
        return 0;
    }
}

// The box receives x, y, width and height in that order; the result is 1 on success and 0
// otherwise.
__attribute__((visibility("default"))) int tovimar_pdf_media_box(void* document, int index, double box[4]) {
    try {
        auto page = pageOf(document, index);
        if (!page) return 0;
        poppler::rectf r = page->page_rect(poppler::media_box);
        box[0] = r.x();
        box[1] = r.y();
        box[2] = r.width();
        box[3] = r.height();
        return 1;
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int tovimar_pdf_render(void* document, int index, double dpi,
                                                               TovimarPdfSink sink, void* user) {
    try {
        auto page = pageOf(document, index);
        if (!page || !sink) return 0;
        poppler::page_renderer renderer;
        // The page is painted onto opaque white.
        renderer.set_paper_color(0xffffffff);
        renderer.set_render_hint(poppler::page_renderer::antialiasing);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
        renderer.set_image_format(poppler::image::format_argb32);
        poppler::image drawn = renderer.render_page(page.get(), dpi, dpi);
        // The image is local to this call, so the sink must copy any pixels it wants to keep.
        if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32) return 0;
        sink(user, drawn.width(), drawn.height(), drawn.bytes_per_row(),
             reinterpret_cast<const unsigned char*>(drawn.const_data()));
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
