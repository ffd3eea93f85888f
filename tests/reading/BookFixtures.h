#pragma once
// Books made at test time: EPUB archives (support/BookArchives.h) and PDF
// files drawn with cairo. Header-only, so the reading benchmarks build the
// same books.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>

#include "../support/BookArchives.h"

namespace tovimar::test::books {

namespace fs = std::filesystem;

// A PDF with one page per size (width, height in points). Every page is white
// with a black square at (10, 10) of 40 x 40 points from its top left.
inline bool writePdf(const fs::path& path, const std::vector<std::pair<double, double>>& pages) {
    if (pages.empty()) return false;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages[0].first, pages[0].second);
    cairo_t* cr = cairo_create(surface);
    for (const auto& [w, h] : pages) {
        cairo_pdf_surface_set_size(surface, w, h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 10, 10, 40, 40);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace tovimar::test::books
