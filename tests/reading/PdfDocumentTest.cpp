// PDF documents drawn with cairo at test time: page count, media boxes, pages
// drawn into pixels, the scale caps, and files that are no PDF.

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "ReadingWorld.h"
#include "reading/PdfDocument.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using namespace tovimar::reading;

TEST(PdfDocument, CountsPagesAndGivesEachMediaBox) {
    tovimar::test::ReadingWorld world;
    fs::path file = world.documents() / "book.pdf";
    ASSERT_TRUE(tovimar::test::books::writePdf(file, {{612, 792}, {300, 400}, {842, 595}}));

    auto doc = PdfDocument::open(file);
    EXPECT_EQ(doc->numberOfPages(), 3);
    EXPECT_EQ(doc->mediaBox(1), platform::ui::Rect(0, 0, 612, 792));
    EXPECT_EQ(doc->mediaBox(2), platform::ui::Rect(0, 0, 300, 400));
    EXPECT_EQ(doc->mediaBox(3), platform::ui::Rect(0, 0, 842, 595));
    EXPECT_EQ(doc->mediaBox(0), std::nullopt);
    EXPECT_EQ(doc->mediaBox(4), std::nullopt);
}

// A 200 by 100 point page drawn at scale 0.5 gives a 100 by 50 bitmap, since each side is its
// point size times the scale.
TEST(PdfDocument, APageIsDrawnOnWhiteAtItsScale) {
    tovimar::test::ReadingWorld world;
    fs::path file = world.documents() / "book.pdf";
    ASSERT_TRUE(tovimar::test::books::writePdf(file, {{200, 100}}));
    auto doc = PdfDocument::open(file);

    auto page = doc->render(1, 0.5);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 100);
    EXPECT_EQ(page->height, 50);
    EXPECT_EQ(page->size, (platform::ui::Size{100, 50}));
    auto image = page->image();
    EXPECT_EQ(image.size, (platform::ui::Size{100, 50}));
    auto shown = image.pixels();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 100);
    // The pixels are RGBA, four bytes each, row by row; (x, y) starts at byte (y * 100 + x) * 4,
    // so (15, 15) starts at byte 6060.
    auto at = [&](int x, int y) {
        auto first = shown->rgba.begin() + (y * 100 + x) * 4;
        return std::vector<int>(first, first + 4);
    };
    EXPECT_EQ(at(90, 40), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(15, 15), (std::vector<int>{0, 0, 0, 255}));
    // The same colours read through pixel as one 32-bit value: the bytes 0, 0, 0, 255 of the black
    // square read as 0xff000000.
    EXPECT_EQ(page->pixel(90, 40), 0xffffffffu) << "white away from the square";
    EXPECT_EQ(page->pixel(15, 15), 0xff000000u) << "the black square, 10 to 50 points from the top left";

    // Three refusals: there is no page 2 in a one-page book, a scale of zero is refused, and so is
    // a scale of a million.
    EXPECT_EQ(doc->render(2, 1.0), std::nullopt);
    EXPECT_EQ(doc->render(1, 0), std::nullopt);
    EXPECT_EQ(doc->render(1, 1e6), std::nullopt) << "a bitmap this large is refused";
}

TEST(PdfDocument, WhatIsNoReadablePdfOpensAsAnEmptyBook) {
    tovimar::test::ReadingWorld world;
    fs::path text = world.documents() / "text.pdf";
    tovimar::test::writeFile(text, "%PDF-1.4 but nothing more");
    fs::path cut = world.documents() / "cut.pdf";
    ASSERT_TRUE(tovimar::test::books::writePdf(cut, {{100, 100}}));
    fs::resize_file(cut, 40);
    // Four paths open as a book with no pages: a file with only a header, a real PDF cut to 40
    // bytes, a path that does not exist and a folder; page 1 of each has neither a box nor a
    // bitmap.
    for (const fs::path& p : {text, cut, world.documents() / "missing.pdf", world.documents()}) {
        SCOPED_TRACE(p.string());
        auto doc = PdfDocument::open(p);
        EXPECT_EQ(doc->numberOfPages(), 0);
        EXPECT_EQ(doc->mediaBox(1), std::nullopt);
        EXPECT_EQ(doc->render(1, 1), std::nullopt);
    }
}

TEST(PdfDocument, TheBooksPathLosesItsColonsAndEscapesAndStaysInTheAppsFolders) {
    tovimar::test::ReadingWorld world;
    fs::path file = world.documents() / "Downloads" / "my book.pdf";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(tovimar::test::books::writePdf(file, {{100, 100}, {100, 100}}));
    fs::path outside = world.env().sandbox().home().parent_path() / "outside.pdf";
    ASSERT_TRUE(tovimar::test::books::writePdf(outside, {{100, 100}}));

    std::string docs = world.documents().string();
    // The colon is removed, so "Down:loads" names Downloads, "%20" becomes a space, and a relative
    // path is taken from Documents.
    EXPECT_EQ(openPdfAtPath(docs + "/Down:loads/my%20book.pdf")->numberOfPages(), 2);
    EXPECT_EQ(openPdfAtPath("Downloads/my%20book.pdf")->numberOfPages(), 2);
    // A file beside the home folder is refused whether it is named outright or reached through
    // "..".
    EXPECT_EQ(openPdfAtPath(outside.string())->numberOfPages(), 0);
    EXPECT_EQ(openPdfAtPath(docs + "/../../outside.pdf")->numberOfPages(), 0);
}

// The scale is view width over box width, so 320 over 640 is 0.5. In phone landscape anything
// above 0.3 is drawn at 0.4, so 0.35 and 1024 over 612 both give 0.4. In tablet landscape anything
// above 0.8 becomes 0.9. A box of zero width gives 0.
TEST(PdfDocument, LandscapeScalesAreCappedByDevice) {
    struct Case {
        double viewWidth, boxWidth;
        bool landscape, tablet;
        double scale;
    };
    const std::vector<Case> cases = {
        {320, 640, false, false, 0.5},   // portrait: never capped
        {350, 1000, true, false, 0.4},   // phone landscape, 0.35 drawn at 0.4
        {250, 1000, true, false, 0.25},  // below the cap it stays
        {300, 1000, true, false, 0.3},   // exactly 0.3 stays
        {1024, 612, true, false, 0.4},   // far above the cap
        {850, 1000, true, true, 0.9},    // tablet landscape, above 0.8
        {700, 1000, true, true, 0.7},   {768, 612, false, true, 768.0 / 612},
        {320, 0, false, false, 0},  // a box without width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewWidth) + " over " + std::to_string(c.boxWidth));
        EXPECT_DOUBLE_EQ(pdfPageScale(c.viewWidth, c.boxWidth, c.landscape, c.tablet), c.scale);
    }
}
