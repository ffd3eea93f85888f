#pragma once
// One page of the PDF book: a zooming page view (PDFScrollView) as large as
// the screen, zoomable from 1 to 3. Zooming in sets the user-defaults flag
// `isPageScrolled`, which mutes the page-turn sound; a zoom that ends with the
// page back at its first size clears it.

#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "reading/PDFScrollView.h"
#include "reading/PdfDocument.h"

namespace tovimar {

class ContentViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    // What the book gives a page.
    struct Launch {
        std::shared_ptr<const reading::PdfDocument> thePDF;
        std::string page;  // the page number as text, "1" for the first
    };

    // `initWithPDF:` and the page it shows.
    explicit ContentViewController(Launch launch);
    std::string className() const override { return "ContentViewController"; }

    // The page view for the page numbered `page`, sized to the screen.
    void viewDidLoad() override;

    // ---- the zoom ----
    platform::ui::View* viewForZoomingInScrollView(platform::ui::ScrollView&) override;
    void scrollViewWillBeginZooming(platform::ui::ScrollView&, platform::ui::View* view) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView&, platform::ui::View* view, double scale) override;

    // The number text of the page shown, and its zooming view.
    const std::string& pageNumber() const { return page; }
    const std::shared_ptr<PDFScrollView>& scrollView() const { return pdfScrollView; }

private:
    std::shared_ptr<const reading::PdfDocument> thePDF;
    std::string page;
    std::shared_ptr<PDFScrollView> pdfScrollView;
};

// The screen's size with its longer side as the width in landscape and as the
// height in portrait.
platform::ui::Size orientedScreenSize();

}  // namespace tovimar
