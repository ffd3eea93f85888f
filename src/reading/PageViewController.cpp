/*
 * Pages through a PDF book with a horizontal page-curl controller under a title bar. The
 * constructor opens the document and counts its pages. viewDidLoad builds the bar and calls
 * makePageView, which creates the platform page controller with this object as its delegate and
 * data source. Pages are known by their number as a string in modelArray, and neighbour maps the
 * shown page to the one before or after. currentIndexForOrienation keeps the index of the page
 * last asked for, and a rotation throws the page controller away and rebuilds it at that page.
 */
#include "reading/PageViewController.h"

#include <algorithm>

#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Image.h"
#include "reading/ContentViewController.h"

namespace tovimar {

namespace ui = platform::ui;

namespace {

constexpr double kBarHeight = 51;
constexpr const char* kIsPageScrolled = "isPageScrolled";

}  // namespace

PageViewController::PageViewController(Launch launch)
    : PDFDocument(reading::openPdfAtPath(launch.path)),
      totalPages(PDFDocument->numberOfPages()),
      appName(std::move(launch.appName)) {}

unsigned PageViewController::supportedInterfaceOrientations() const { return ui::orientation_mask::All; }

void PageViewController::viewDidLoad() {
    modelArray.clear();
    // Page numbers run from 1, so index i holds the string of page i + 1: "1" at 0, up to
    // totalPages at totalPages - 1. A book with no pages leaves the list empty.
    for (int i = 1; i <= totalPages; ++i) modelArray.push_back(std::to_string(i));

    auto root = std::make_shared<ui::View>(view()->frame());
    root->setBackgroundColor(ui::Color::white());
    // Replaces the loaded view with a white one of the same frame; every later subview goes on
    // this one.
    setView(root);
    const double w = root->frame().width(), h = root->frame().height();

    titlebar = std::make_shared<ui::View>(ui::Rect(0, 0, w, kBarHeight));
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titlebar->bounds();
    // Index 0 keeps the gradient under anything later drawn in the bar.
    titlebar->layer().insertSublayer(gradient, 0);

    pbackButton = ui::Button::withType(ui::ButtonType::Custom);
    pbackButton->setFrame(ui::Rect(0, 0, 40, 50));
    pbackButton->setBackgroundImage(ui::Image::named("back1.png"));
    // Weak, so the button, held through this controller's view, does not keep the controller
    // alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    pbackButton->addTarget("backButtonClicked", [weak] {
        if (auto self = weak.lock()) static_cast<PageViewController&>(*self).backButtonClicked();
    });

    Name = std::make_shared<ui::Label>(ui::Rect(0, 5, w, 40));
    Name->text = appName;
    Name->font = ui::Font::system(20);
    Name->textAlignment = ui::TextAlignment::Center;
    Name->setBackgroundColor(ui::Color::clear());
    Name->textColor = ui::Color::white();

    root->addSubview(titlebar);
    root->addSubview(pbackButton);
    // Adjusted only after the button is in the root, against the root's frame.
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), root->frame()));
    root->addSubview(Name);

    currentIndexForOrienation = 0;
    // The book always opens at the first page.
    makePageView(0, w, h);
}

void PageViewController::makePageView(std::int64_t index, double width, double height) {
    thePageViewController = std::make_shared<ui::PageViewController>(
        ui::PageViewControllerTransitionStyle::PageCurl, ui::PageViewControllerNavigationOrientation::Horizontal);
    // Delegate and data source share this controller's ownership through the aliasing constructor.
    // shared_from_this needs the controller already owned by a shared_ptr.
    auto self = shared_from_this();
    thePageViewController->delegate =
        std::shared_ptr<ui::PageViewControllerDelegate>(self, static_cast<ui::PageViewControllerDelegate*>(this));
    thePageViewController->dataSource =
        std::shared_ptr<ui::PageViewControllerDataSource>(self, static_cast<ui::PageViewControllerDataSource*>(this));
    thePageViewController->view()->setAutoresizingMask(ui::autoresizing::FlexibleWidth |
                                                       ui::autoresizing::FlexibleHeight);
    // An empty book has no first page to show.
    if (index >= 0 && index < static_cast<std::int64_t>(modelArray.size())) {
        auto first = std::make_shared<ContentViewController>(
            ContentViewController::Launch{PDFDocument, modelArray[static_cast<std::size_t>(index)]});
        thePageViewController->setViewControllers({first}, ui::PageViewControllerNavigationDirection::Forward, false);
    }
    addChildViewController(thePageViewController);
    // Placed below the 51-point bar: a screen 568 high gives a page area 517 high.
    thePageViewController->view()->setFrame(ui::Rect(0, kBarHeight, width, height - kBarHeight));
    view()->addSubview(thePageViewController->view());
}

void PageViewController::backButtonClicked() { dismissViewController(true); }

std::shared_ptr<ui::ViewController> PageViewController::neighbour(ui::ViewController& current, int step) {
    auto* shown = dynamic_cast<ContentViewController*>(&current);
    if (!shown) return nullptr;
    // Linear search by page-number string; a page not in the list stops the turn.
    auto found = std::find(modelArray.begin(), modelArray.end(), shown->pageNumber());
    if (found == modelArray.end()) return nullptr;
    currentIndex = found - modelArray.begin();
    std::int64_t target = currentIndex + step;
    // Returning null at either end stops turning: nothing comes before page 1 or after page
    // totalPages.
    if (target < 0 || target >= totalPages) return nullptr;
    playTurnSound();
    // Set as soon as the neighbour is asked for; makePageView uses it after a rotation. Example:
    // on page "3", turning forward sets it to 3, the index of page "4".
    currentIndexForOrienation = target;
    return std::make_shared<ContentViewController>(
        ContentViewController::Launch{PDFDocument, modelArray[static_cast<std::size_t>(target)]});
}

std::shared_ptr<ui::ViewController> PageViewController::viewControllerBefore(ui::PageViewController&,
                                                                             ui::ViewController& current) {
    return neighbour(current, -1);
}

std::shared_ptr<ui::ViewController> PageViewController::viewControllerAfter(ui::PageViewController&,
                                                                            ui::ViewController& current) {
    return neighbour(current, 1);
}

void PageViewController::playTurnSound() {
    // The sound plays as a turn starts, also when the user lets the page fall back.
    if (platform::UserDefaults::standard().boolForKey(kIsPageScrolled)) return;
    // Made on first use and kept; if it cannot be made, the next turn tries again.
    if (!turnSound_) turnSound_ = platform::SoundPlayer::withBundleResource("button20", "mp3");
    if (turnSound_) turnSound_->play();
}

ui::PageViewControllerSpineLocation PageViewController::spineLocationForInterfaceOrientation(
    ui::PageViewController& pages, platform::Orientation) {
    if (!pages.viewControllers().empty()) {
        auto first = pages.viewControllers().front();
        // Only the first shown page is set again, so a single page is shown at a time.
        pages.setViewControllers({first}, ui::PageViewControllerNavigationDirection::Forward, true);
    }
    pages.doubleSided = false;
    // Single-sided, with the spine at its minimum edge, in every orientation.
    return ui::PageViewControllerSpineLocation::Min;
}

void PageViewController::didRotateFromInterfaceOrientation(platform::Orientation) {
    if (!isViewLoaded()) return;
    // The new page area uses the oriented screen size, while the bar uses the view's width.
    ui::Size size = orientedScreenSize();
    const double w = view()->frame().width();
    titlebar->setFrame(ui::Rect(0, 0, w, kBarHeight));
    Name->setFrame(ui::Rect(0, 5, w, 40));
    Name->textAlignment = ui::TextAlignment::Center;
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titlebar->bounds();
    titlebar->layer().addSublayer(gradient);
    view()->bringSubviewToFront(Name.get());

    if (thePageViewController) {
        // The old page controller's view and parent link go before a new one is made, so only one
        // stays.
        if (auto* old = thePageViewController->viewIfLoaded()) old->removeFromSuperview();
        thePageViewController->removeFromParentViewController();
    }
    // Rebuilt at the page neighbour last asked for, or at 0 if no turn was asked for yet.
    makePageView(currentIndexForOrienation, size.width, size.height);
    view()->setBackgroundColor(ui::Color::white());
}

}  // namespace tovimar
