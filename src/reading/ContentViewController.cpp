/*
 * Shows one PDF page as a zoomable view and tracks whether it is zoomed. The constructor keeps the
 * document and page text; viewDidLoad builds a screen-sized PDFScrollView, makes this controller
 * its scroll delegate and sets the 1 to 3 zoom range. The zoom callbacks forward start and end to
 * the page view and keep the isPageScrolled flag in user defaults in step with the scale.
 */
#include "reading/ContentViewController.h"

#include <algorithm>

#include "common/IntegerValue.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

constexpr const char* kIsPageScrolled = "isPageScrolled";

}  // namespace

Size orientedScreenSize() {
    Rect screen = Screen::mainBounds();
    // Sorting the sides makes the result independent of how the bounds are reported; 768 by 1024
    // gives 1024 by 768 in landscape.
    double longer = std::max(screen.width(), screen.height()), shorter = std::min(screen.width(), screen.height());
    if (platform::isLandscape(platform::Device::current().statusBarOrientation())) return {longer, shorter};
    return {shorter, longer};
}

ContentViewController::ContentViewController(Launch launch)
    : thePDF(std::move(launch.thePDF)), page(std::move(launch.page)) {}

void ContentViewController::viewDidLoad() {
    auto number = integerValue(page);
    Size size = orientedScreenSize();
    pdfScrollView = std::make_shared<PDFScrollView>(Rect(0, 0, size.width, size.height));
    // Clamping to 0 through 1073741824 keeps the cast to int from overflowing.
    pdfScrollView->setPDFPage(thePDF, static_cast<int>(std::clamp<std::int64_t>(number, 0, 1 << 30)));
    view()->addSubview(pdfScrollView);
    pdfScrollView->delegate =
        std::shared_ptr<ScrollViewDelegate>(shared_from_this(), static_cast<ScrollViewDelegate*>(this));
    pdfScrollView->minimumZoomScale = 1;
    pdfScrollView->maximumZoomScale = 3;
    pdfScrollView->setBackgroundColor(Color::white());
    const std::uint32_t flexible = autoresizing::FlexibleWidth | autoresizing::FlexibleHeight;
    view()->setAutoresizingMask(flexible);
    pdfScrollView->setAutoresizingMask(flexible);
}

View* ContentViewController::viewForZoomingInScrollView(ScrollView&) {
    return pdfScrollView ? pdfScrollView->tiledPDFView.get() : nullptr;
}

void ContentViewController::scrollViewWillBeginZooming(ScrollView&, View*) {
    if (pdfScrollView) pdfScrollView->zoomStarted();
}

void ContentViewController::scrollViewDidEndZooming(ScrollView& scroll, View*, double scale) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(true, kIsPageScrolled);
    if (pdfScrollView) pdfScrollView->zoomEnded(scale);
    // Both bounds are rebased to the new scale: min 1 and max 3 zoomed to 2 become 0.5 and 1.5.
    scroll.minimumZoomScale /= scale;
    scroll.maximumZoomScale /= scale;
    // Only an exact return to the first size clears the flag; from min 0.5, zooming by 0.5 brings
    // it back to 1.
    if (scroll.minimumZoomScale == 1) defaults.setBool(false, kIsPageScrolled);
}

}  // namespace tovimar
