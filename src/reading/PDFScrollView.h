#pragma once
// One zooming PDF page of the PDF book: a low-resolution picture of the page
// behind a tiled page view that stands for the sharp page at the current
// scale. Zooming replaces the tiled view by one drawn at the new scale (the
// one before stays behind it until the next zoom starts).

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "reading/PdfDocument.h"

namespace tovimar {

// The sharp page at one scale, drawn in tiles by the platform's tiled layer;
// here it keeps what it would draw, and draws it when asked.
class TiledPDFView : public platform::ui::View {
public:
    TiledPDFView(const platform::ui::Rect& frame, double scale);
    std::string kind() const override { return "TiledPDFView"; }
    std::string describe() const override;

    void setPage(std::shared_ptr<const reading::PdfDocument> document, int number);
    // The page as the tiles show it: drawn on white at `myScale`.
    std::optional<reading::PdfPageImage> drawnPage() const;

    double myScale;
    double contentScaleFactor = 1;
    // The tiled layer's drawing: tiles of 512 x 512 points, 4 levels of
    // detail, a detail bias of 3.
    double tileSize = 512;
    int levelsOfDetail = 4;
    int levelsOfDetailBias = 3;

private:
    std::shared_ptr<const reading::PdfDocument> document_;
    int number_ = 0;
};

class PDFScrollView : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    std::string kind() const override { return "PDFScrollView"; }

    // Shows page `number` of `document`: the scale from the view's width (capped
    // in landscape), the background picture and a tiled view at that scale.
    void setPDFPage(std::shared_ptr<const reading::PdfDocument> document, int number);
    // Centres the tiled view (and the picture behind it) in the bounds.
    void layoutSubviews() override;
    void setFrame(const platform::ui::Rect& r) override;

    // The start and end of a zoom, passed on by the page's zoom delegate.
    void zoomStarted();
    void zoomEnded(double scale);

    // ---- fields ----
    std::shared_ptr<const reading::PdfDocument> _PDFDocument;
    int _PDFPage = 0;  // the page number, from 1
    double _PDFScale = 0;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<TiledPDFView> tiledPDFView;     // the current tiled view
    std::shared_ptr<TiledPDFView> oldTiledPDFView;  // the one before, kept during a zoom

private:
    std::optional<platform::ui::Rect> mediaBox() const;
};

}  // namespace tovimar
