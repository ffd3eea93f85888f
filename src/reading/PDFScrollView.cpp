/*
 * Shows one PDF page at a zoomable scale. setPDFPage works out the scale and puts a rendered
 * picture of the page behind a TiledPDFView at that scale. It then calls layoutSubviews, which
 * centres both views in the bounds. A zoom is bracketed by zoomStarted, which keeps the current
 * tiled view as oldTiledPDFView, and zoomEnded, which multiplies the scale and adds a new tiled
 * view over it.
 */
#include "reading/PDFScrollView.h"

#include <cstdio>

#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"

namespace tovimar {

using namespace platform::ui;

TiledPDFView::TiledPDFView(const Rect& frame, double scale) : View(frame), myScale(scale) {}

std::string TiledPDFView::describe() const {
    return describeWith("page=" + std::to_string(number_) + " scale=" + platform::formatShortNumber(myScale));
}

void TiledPDFView::setPage(std::shared_ptr<const reading::PdfDocument> document, int number) {
    document_ = std::move(document);
    number_ = number;
}

std::optional<reading::PdfPageImage> TiledPDFView::drawnPage() const {
    // Without a page set, this gives nullopt.
    return document_ ? document_->render(number_, myScale) : std::nullopt;
}

std::optional<Rect> PDFScrollView::mediaBox() const {
    return _PDFDocument ? _PDFDocument->mediaBox(_PDFPage) : std::nullopt;
}

void PDFScrollView::setPDFPage(std::shared_ptr<const reading::PdfDocument> document, int number) {
    _PDFDocument = std::move(document);
    _PDFPage = number;
    auto box = mediaBox();
    // The document and page number stay stored even when the page is missing.
    if (!box) return;  // no such page: nothing to show
    const platform::Device& device = platform::Device::current();
    _PDFScale = reading::pdfPageScale(frame().width(), box->width(),
                                      platform::isLandscape(device.statusBarOrientation()), device.isPad());
    // Keeps the media box origin but scales its size, and layoutSubviews then sets the origin.
    // Example: a 612 x 792 box at scale 0.5 gives 306 x 396.
    Rect pageFrame(box->x(), box->y(), box->width() * _PDFScale, box->height() * _PDFScale);

    // Removes the previous picture, so only one stays behind the page.
    if (backgroundImageView) backgroundImageView->removeFromSuperview();
    auto drawn = _PDFDocument->render(_PDFPage, _PDFScale);
    backgroundImageView = std::make_shared<ImageView>(drawn ? std::optional<Image>(drawn->image()) : std::nullopt);
    backgroundImageView->setFrame(pageFrame);
    backgroundImageView->setContentMode(ContentMode::ScaleAspectFit);
    // Index 0 puts the picture behind the tiled view added next. A failed render leaves an image
    // view with no image.
    insertSubview(backgroundImageView, 0);

    tiledPDFView = std::make_shared<TiledPDFView>(pageFrame, _PDFScale);
    tiledPDFView->setPage(_PDFDocument, _PDFPage);
    addSubview(tiledPDFView);
    layoutSubviews();
}

void PDFScrollView::setFrame(const Rect& r) {
    ScrollView::setFrame(r);
    layoutSubviews();
}

void PDFScrollView::layoutSubviews() {
    if (!tiledPDFView) return;
    Rect f = tiledPDFView->frame();
    const Rect b = bounds();
    // Example: width 306 in bounds 320 gives x 7. A page wider than the bounds starts at 0 and
    // scrolls.
    f.origin.x = f.width() < b.width() ? (b.width() - f.width()) / 2 : 0;
    f.origin.y = f.height() < b.height() ? (b.height() - f.height()) / 2 : 0;
    tiledPDFView->setFrame(f);
    if (backgroundImageView) backgroundImageView->setFrame(f);
    tiledPDFView->contentScaleFactor = 1;
}

void PDFScrollView::zoomStarted() {
    // Only the latest previous view is kept; any older one leaves the hierarchy.
    if (oldTiledPDFView) oldTiledPDFView->removeFromSuperview();
    oldTiledPDFView = tiledPDFView;
    if (oldTiledPDFView) addSubview(oldTiledPDFView);
}

void PDFScrollView::zoomEnded(double scale) {
    auto box = mediaBox();
    if (!box) return;
    // The zoom factor compounds: scale 0.5 followed by a zoom of 2 gives 1.0, and the new frame is
    // the box size times that.
    _PDFScale *= scale;
    Rect pageFrame(box->x(), box->y(), box->width() * _PDFScale, box->height() * _PDFScale);
    tiledPDFView = std::make_shared<TiledPDFView>(pageFrame, _PDFScale);
    tiledPDFView->setPage(_PDFDocument, _PDFPage);
    addSubview(tiledPDFView);
}

}  // namespace tovimar
