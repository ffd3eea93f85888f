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

// A navigation document (XHTML) whose contents nav holds `tocList`, with
// `before` and `after` beside that nav in the body.
inline std::string navXhtml(const std::string& tocList, const std::string& before = "", const std::string& after = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Contents</title></head><body>\n" +
           before + "<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1>\n" + tocList + "</nav>\n" + after +
           "</body></html>\n";
}

// The small book as EPUB 3 writes it: no NCX, the contents in a navigation
// document beside the chapters (so its links are relative to Text/): Part One
// with Chapter Two nested in it, then Three.
inline std::vector<ZipEntry> epub3Entries() {
    const std::string package =
        "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">\n"
        "<metadata><title>Book</title></metadata>\n<manifest>\n"
        "<item id=\"nav\" href=\"Text/nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
        "<item id=\"c1\" href=\"Text/one.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "<item id=\"c2\" href=\"Text/two.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "<item id=\"c3\" href=\"Text/three%40home.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "</manifest>\n<spine>\n<itemref idref=\"c1\"/>\n<itemref idref=\"c2\"/>\n<itemref idref=\"c3\"/>\n"
        "</spine>\n</package>\n";
    const std::string toc =
        "<ol><li><a href=\"one.xhtml\">Part One</a><ol><li><a href=\"two.xhtml#s1\">Chapter Two</a></li></ol></li>\n"
        "<li><a href=\"three%40home.xhtml\">Three</a></li></ol>\n";
    return {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", containerXml({"OEBPS/content.opf"})},
        {"OEBPS/content.opf", package},
        {"OEBPS/Text/nav.xhtml", navXhtml(toc)},
        {"OEBPS/Text/one.xhtml", chapterXhtml(1)},
        {"OEBPS/Text/two.xhtml", chapterXhtml(2)},
        {"OEBPS/Text/three@home.xhtml", chapterXhtml(3)},
    };
}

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
