#pragma once
// PDF documents for the PDF book, over the PDF engine (poppler, opened on
// first use; see reading/PdfEngine.h): the page count, each page's media box,
// and a page drawn on white at a given scale into a bitmap. A file that is
// missing, unreadable, not a PDF or locked opens as a document with no pages,
// so the book shows empty instead of failing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace tovimar::reading {

// A page drawn into pixels: 0xAARRGGBB, row by row from the top.
struct PdfPageImage {
    int width = 0;
    int height = 0;
    double scale = 0;         // pixels per point
    platform::ui::Size size;  // media box size x scale, in points on screen
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // The image a view shows: the pixels as PNG, sized `size`.
    platform::ui::Image image() const;
};

class PdfDocument {
public:
    static std::shared_ptr<PdfDocument> open(const std::filesystem::path& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int numberOfPages() const;
    // The media box of page `number` (from 1), as the file gives it; no value
    // for a number off the document.
    std::optional<platform::ui::Rect> mediaBox(int number) const;
    // Page `number` drawn on white at `scale`. No value off the document, for a
    // scale that is not positive, or when the bitmap would be unreasonably large.
    std::optional<PdfPageImage> render(int number, double scale) const;

private:
    PdfDocument() = default;
    void* document_ = nullptr;  // the engine's handle
};

// The document of the PDF book (`initWithPDFAtPath:`): the path a page gives,
// with its colons removed and escapes decoded, kept inside the app's folders
// (BookPaths' readerPdfPath). A refused path opens as an empty book.
std::shared_ptr<PdfDocument> openPdfAtPath(std::string_view pagePath);

// The scale a page is drawn at in a view `viewWidth` wide: the view's width over
// the media box's width, capped in landscape (on a phone a scale above 0.3
// becomes 0.4, on a tablet one above 0.8 becomes 0.9). 0 for a box without width.
double pdfPageScale(double viewWidth, double mediaBoxWidth, bool landscape, bool tablet);

}  // namespace tovimar::reading
