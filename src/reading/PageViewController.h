#pragma once
// The PDF book: a PDF file from the device shown one page at a time, turned
// with a page curl and a short turn sound (muted while the page is zoomed in),
// each page zoomable (ContentViewController), under a title bar with the app's
// name and a Back button. A path that names no readable PDF, or one outside the
// app's folders, opens an empty book: the title bar over an empty page view.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/SoundPlayer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "reading/PdfDocument.h"

namespace tovimar {

class PageViewController : public platform::ui::ViewController,
                           public platform::ui::PageViewControllerDataSource,
                           public platform::ui::PageViewControllerDelegate {
public:
    // What the opener gives the book.
    struct Launch {
        std::string path;     // the PDF's path as the page gave it (see the constructor)
        std::string appName;  // the title
    };

    // `initWithPDFAtPath:` with the launch's path: every ":" removed from it,
    // its escapes decoded, the document opened and its pages counted.
    explicit PageViewController(Launch launch);
    std::string className() const override { return "PageViewController"; }

    // A root view of white, the title bar with Back and the title, the page view.
    void viewDidLoad() override;
    // Closes the screen.
    void backButtonClicked();

    // Every orientation; after a turn the bar is laid out again and the page
    // view made anew on the page last handed out.
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation) const override { return true; }
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;

    // ---- the page view's data source and delegate ----
    std::shared_ptr<platform::ui::ViewController> viewControllerBefore(platform::ui::PageViewController&,
                                                                       platform::ui::ViewController& current) override;
    std::shared_ptr<platform::ui::ViewController> viewControllerAfter(platform::ui::PageViewController&,
                                                                      platform::ui::ViewController& current) override;
    platform::ui::PageViewControllerSpineLocation spineLocationForInterfaceOrientation(
        platform::ui::PageViewController& pages, platform::Orientation) override;

    // ---- what the book shows ----
    int pageCount() const { return totalPages; }
    // The page numbers as texts, "1" to the page count.
    const std::vector<std::string>& pageNumbers() const { return modelArray; }
    // The index of the page last handed to the page view, shown again after a turn.
    std::int64_t pageAfterRotation() const { return currentIndexForOrienation; }
    // The page view, and the title bar with its title label.
    const std::shared_ptr<platform::ui::PageViewController>& pageView() const { return thePageViewController; }
    const std::shared_ptr<platform::ui::View>& titleBar() const { return titlebar; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return Name; }

private:
    std::shared_ptr<reading::PdfDocument> PDFDocument;
    int totalPages = 0;
    std::vector<std::string> modelArray;         // "1" ... the page count
    std::int64_t currentIndex = 0;               // the page last asked about
    std::int64_t currentIndexForOrienation = 0;  // the page last handed out, shown again after a turn
    std::shared_ptr<platform::ui::PageViewController> thePageViewController;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Label> Name;
    std::string appName;

    // A page view on the page at `index` of modelArray (none for an empty book),
    // placed below the bar in a frame `width` x `height`.
    void makePageView(std::int64_t index, double width, double height);
    // A new controller for the neighbour `step` away from `current`, or none.
    std::shared_ptr<platform::ui::ViewController> neighbour(platform::ui::ViewController& current, int step);
    void playTurnSound();
    std::shared_ptr<platform::SoundPlayer> turnSound_;
};

}  // namespace tovimar
