#pragma once
// Books made at test time: zip archives written with minizip (EPUB books,
// archives with hostile entries) and PDF files drawn with cairo. Header-only,
// so the reading benchmarks build the same books.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <minizip/zip.h>

namespace tovimar::test::books {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;  // a Unix symbolic link whose target is `data`
};

// Writes a deflated zip archive; false when minizip refuses.
inline bool writeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo info{};
        uLong madeBy = 0;
        if (e.link) {
            madeBy = (3u << 8) | 20u;  // made on Unix, so the mode bits count
            info.external_fa = 0120777ul << 16;
        }
        ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, madeBy, 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline std::string containerXml(const std::vector<std::string>& fullPaths) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n";
    for (const auto& p : fullPaths)
        xml += "<rootfile full-path=\"" + p + "\" media-type=\"application/oebps-package+xml\"/>\n";
    return xml + "</rootfiles>\n</container>\n";
}

// A package whose manifest lists `items` (id, href) and whose spine lists `spine`.
inline std::string packageXml(const std::vector<std::pair<std::string, std::string>>& items,
                              const std::vector<std::string>& spine) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">\n"
        "<metadata><title>Book</title></metadata>\n<manifest>\n";
    for (const auto& [id, href] : items)
        xml += "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"/>\n";
    xml += "</manifest>\n<spine toc=\"ncx\">\n";
    for (const auto& idref : spine) xml += "<itemref idref=\"" + idref + "\"/>\n";
    return xml + "</spine>\n</package>\n";
}

inline std::string chapterXhtml(int n, std::size_t paragraphs = 3) {
    std::string body;
    for (std::size_t i = 0; i < paragraphs; ++i)
        body += "<p>Paragraph " + std::to_string(i) + " of chapter " + std::to_string(n) + ".</p>\n";
    return "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter " + std::to_string(n) +
           "</title></head><body>\n" + body + "</body></html>\n";
}

// A small book: three chapters under OEBPS/, the third named with an "@".
inline std::vector<ZipEntry> epubEntries(std::size_t chapterParagraphs = 3) {
    return {
        {"mimetype", "application/epub+zip"},
        {"META-INF/", ""},
        {"META-INF/container.xml", containerXml({"OEBPS/content.opf"})},
        {"OEBPS/content.opf",
         packageXml({{"c1", "Text/one.xhtml"}, {"c2", "Text/two.xhtml"}, {"c3", "Text/three%40home.xhtml"}},
                    {"c1", "c2", "c3"})},
        {"OEBPS/Text/one.xhtml", chapterXhtml(1, chapterParagraphs)},
        {"OEBPS/Text/two.xhtml", chapterXhtml(2, chapterParagraphs)},
        {"OEBPS/Text/three@home.xhtml", chapterXhtml(3, chapterParagraphs)},
    };
}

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
