// The widgets screens rely on: scroll-view paging and zoom limits with their
// delegate events, gesture recognisers and their states, the search bar's
// delegate order, the focus moving between text fields, segmented controls,
// tab bars, the navigation stack, the page-turning controller, the progress
// overlay, animations and transitions.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

using Log = std::vector<std::string>;

// Records each delegate callback as one string, in call order, so a test can compare whole
// sequences. `zooming` is the view it hands back for zooming; resetting it leaves the scroll view
// with nothing to zoom.
class ScrollLog : public ScrollViewDelegate {
public:
    Log log;
    // Owned here because the delegate hands the scroll view only a raw pointer to it.
    std::shared_ptr<View> zooming;
    void scrollViewWillBeginDragging(ScrollView& s) override { log.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        // The offset is cut to an int so the entry matches the cases' rest values, e.g. an offset
        // of 600.0 logs "didEndDecelerating at 600".
        log.push_back("didEndDecelerating at " + std::to_string(static_cast<int>(s.contentOffset().x)));
    }
    View* viewForZoomingInScrollView(ScrollView&) override { return zooming.get(); }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { log.push_back("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView& s) override { log.push_back("didZoom"); }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override {
        // std::to_string gives six decimals ("2.500000"), and the first three characters are kept,
        // so the tests expect "2.5" for 2.5 and "1.0" for 1.
        log.push_back("didEndZooming " + std::to_string(scale).substr(0, 3));
    }
};

}  // namespace

// The base set-up runs first, then every test gets its own key, visible window the size of the
// main screen. The overlay test relies on this being the last window made.
class Widgets : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Screen::mainBounds());
        window->makeKeyAndVisible();
    }
    // A scroll view on the window that zooms `log`'s view (320 x 200) up to `maximum`.
    std::shared_ptr<ScrollView> zoomingScrollView(const std::shared_ptr<ScrollLog>& log, double maximum) {
        // The scroll view is 320 x 400 and its zooming view 320 x 200, so a scale of 2 gives the
        // view and the content size 640 x 400.
        auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
        log->zooming = std::make_shared<View>(Rect(0, 0, 320, 200));
        scroll->addSubview(log->zooming);
        scroll->delegate = log;
        scroll->maximumZoomScale = maximum;
        window->addSubview(scroll);
        return scroll;
    }
    std::shared_ptr<Window> window;
};

// 300-wide pages over 900 of content give three resting offsets: 0, 300 and 600. Half a page is
// 150, so a drag from 300 to 420 (120 on) falls back to 300, while 460 (160 on) moves on to 600.
// Drags far past either end move at most one page and stay inside 0..600.
TEST_F(Widgets, PagingRestsOnWholePagesAtMostOnePageFromTheStart) {
    auto pager = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
    pager->contentSize = {900, 400};
    pager->pagingEnabled = true;
    pager->bounces = false;
    auto log = std::make_shared<ScrollLog>();
    pager->delegate = log;
    window->addSubview(pager);
    pager->setContentOffset({300, 0});
    struct Case {
        double from, to, rest;
    } cases[] = {
        {300, 420, 300},   // less than half a page: back to where it began
        {300, 460, 600},   // more than half: the next page
        {300, 5000, 600},  // a long drag: still only one page on, and never past the end
        {300, -900, 0},    // and never before the start
        {600, 900, 600},   // the last page stays the last page
    };
    for (const auto& c : cases) {
        pager->setContentOffset({c.from, 0});
        // Cleared after the offset is set, so only the drag's callbacks are compared.
        log->log.clear();
        EXPECT_TRUE(pager->drag({c.to, 0}));
        EXPECT_EQ(pager->contentOffset().x, c.rest) << c.from << " -> " << c.to;
        // Only the first and last entries are checked; the entries between them, such as whether
        // dragging ended while decelerating, are left open.
        EXPECT_EQ(log->log.front(), "willBeginDragging");
        EXPECT_EQ(log->log.back(), "didEndDecelerating at " + std::to_string(static_cast<int>(c.rest)));
    }
    pager->scrollEnabled = false;
    // With scrolling turned off, the drag reports that it did nothing.
    EXPECT_FALSE(pager->drag({0, 0}));
}

// A pinch multiplies the current scale and then clamps it. 1 x 2 gives 2. 2 x 10 = 20 is held at
// the maximum of 2.5. 2.5 x 0.01 = 0.025 is held at 1, the minimum the test expects without
// setting one. Each pinch reports begin, zoom and end, and the end carries the clamped scale.
TEST_F(Widgets, ZoomStaysWithinItsLimitsAndGrowsTheZoomingView) {
    auto log = std::make_shared<ScrollLog>();
    auto scroll = zoomingScrollView(log, 2.5);

    EXPECT_TRUE(scroll->pinch(2));
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(log->zooming->frame().size, (Size{640, 400}));
    EXPECT_EQ(scroll->contentSize, (Size{640, 400}));
    EXPECT_TRUE(scroll->pinch(10));
    EXPECT_EQ(scroll->zoomScale(), 2.5) << "held at the maximum";
    EXPECT_TRUE(scroll->pinch(0.01));
    EXPECT_EQ(scroll->zoomScale(), 1) << "held at the minimum";
    EXPECT_EQ(log->zooming->frame().size, (Size{320, 200}));
    EXPECT_EQ(log->log, (Log{"willBeginZooming", "didZoom", "didEndZooming 2.0", "willBeginZooming", "didZoom",
                             "didEndZooming 2.5", "willBeginZooming", "didZoom", "didEndZooming 1.0"}));

    // Without a view to zoom nothing zooms.
    log->zooming.reset();
    // With no view to zoom, every pinch fails, including one with a negative factor.
    EXPECT_FALSE(scroll->pinch(2));
    EXPECT_FALSE(scroll->pinch(-1));
}

// The scale of 2 reached on the first view does not carry over. The new 640 x 400 view starts at
// 1, so pinching by 1.5 gives 1.5, not 3.
TEST_F(Widgets, ZoomStartsAgainAtOneForANewZoomingView) {
    auto log = std::make_shared<ScrollLog>();
    auto scroll = zoomingScrollView(log, 3);
    EXPECT_TRUE(scroll->pinch(2));
    EXPECT_EQ(scroll->zoomScale(), 2);
    // The delegate hands over a view drawn at the new size: its scale is its own.
    log->zooming = std::make_shared<View>(Rect(0, 0, 640, 400));
    scroll->addSubview(log->zooming);
    EXPECT_TRUE(scroll->pinch(1.5));
    EXPECT_EQ(scroll->zoomScale(), 1.5);
}

// pinchTo sets a target scale rather than a factor. Going from 2 (640 x 400) to 2.5 scales the
// view by 1.25, giving 800 x 500. A new 800 x 500 view starts at 1, so pinchTo(2) makes it 1600 x
// 1000. A target of 9 is held at 3, and a target of 0 is refused.
TEST_F(Widgets, APinchToAScaleStartsFromTheZoomOfTheViewZoomingNow) {
    auto log = std::make_shared<ScrollLog>();
    auto scroll = zoomingScrollView(log, 3);
    EXPECT_EQ(scroll->zoomingView(), log->zooming.get());
    EXPECT_TRUE(scroll->pinchTo(2));
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_TRUE(scroll->pinchTo(2.5));
    EXPECT_EQ(log->zooming->frame().size, (Size{800, 500})) << "from 2 to 2.5, not by 2.5";
    EXPECT_EQ(log->log.back(), "didEndZooming 2.5");
    // A new zooming view is at its own scale 1: a pinch to 2 doubles it.
    log->zooming = std::make_shared<View>(Rect(0, 0, 800, 500));
    scroll->addSubview(log->zooming);
    EXPECT_TRUE(scroll->pinchTo(2));
    EXPECT_EQ(log->zooming->frame().size, (Size{1600, 1000}));
    EXPECT_TRUE(scroll->pinchTo(9));
    EXPECT_EQ(scroll->zoomScale(), 3) << "held at the maximum";
    EXPECT_FALSE(scroll->pinchTo(0));
    log->zooming.reset();
    EXPECT_EQ(scroll->zoomingView(), nullptr);
    EXPECT_FALSE(scroll->pinchTo(2));
}

// The expectations show that 0.2 s stays short of the long press's default duration and 1 s passes
// it. The target logs the recogniser's state as a number: once when the press begins and once on
// release.
TEST_F(Widgets, AControlHeldDownIsHighlightedAndALongPressOnItTakesTheTouch) {
    auto button = std::make_shared<Button>();
    button->setFrame(Rect(0, 0, 50, 50));
    window->addSubview(button);
    Log log;
    button->addTarget("down", [&] { log.push_back("down"); }, ControlEvent::TouchDown);
    // Given no event, this target fires on the touch-up of a tap, as the first press shows.
    button->addTarget("up", [&] { log.push_back("up"); });
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget("held", [&](GestureRecognizer& r) { log.push_back("held " + std::to_string(int(r.state()))); });
    button->addGestureRecognizer(press);

    // A short press is a tap: touch down, then up inside.
    ASSERT_TRUE(button->touchDown());
    EXPECT_TRUE(button->highlighted());
    loop().advance(0.2);
    ASSERT_TRUE(button->touchUp());
    EXPECT_FALSE(button->highlighted());
    EXPECT_EQ(log, (Log{"down", "up"}));

    // Held past the press's duration, the recogniser takes the touch: no touch-up inside.
    log.clear();
    ASSERT_TRUE(button->touchDown());
    loop().advance(1);
    ASSERT_TRUE(button->touchUp());
    // Once the recogniser has taken the touch, the button's touch-up target stays silent.
    EXPECT_EQ(log, (Log{"down", "held 1", "held 3"}));
    EXPECT_FALSE(button->touchUp()) << "not held any more";

    button->setEnabled(false);
    // A disabled button takes no touch at all.
    EXPECT_FALSE(button->touchDown());
}

// With a 1.0 s minimum, a release at 0.9 s reports false and calls no target. Reaching 1.0 s fires
// Began once. Holding 5 s more adds nothing, and the release adds Ended and puts the recogniser
// back to Possible.
TEST_F(Widgets, LongPressBeginsAfterItsDurationAndEndsOnRelease) {
    auto image = std::make_shared<View>(Rect(0, 0, 100, 100));
    window->addSubview(image);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumPressDuration = 1.0;
    std::vector<GestureRecognizerState> seen;
    press->addTarget("showImageSavePopup:", [&](GestureRecognizer& r) { seen.push_back(r.state()); });
    image->addGestureRecognizer(press);

    // Released too soon: nothing.
    EXPECT_TRUE(press->pressDown());
    loop().advance(0.9);
    EXPECT_FALSE(press->release());
    EXPECT_TRUE(seen.empty());

    // Held long enough: Began once, then Ended on release.
    press->pressDown();
    loop().advance(1.0);
    EXPECT_EQ(seen, std::vector<GestureRecognizerState>{GestureRecognizerState::Began});
    loop().advance(5);
    EXPECT_TRUE(press->release());
    EXPECT_EQ(seen,
              (std::vector<GestureRecognizerState>{GestureRecognizerState::Began, GestureRecognizerState::Ended}));
    EXPECT_EQ(press->state(), GestureRecognizerState::Possible);

    // A hidden view or a disabled recogniser takes no press.
    image->setHidden(true);
    EXPECT_FALSE(press->pressDown());
    image->setHidden(false);
    press->enabled = false;
    EXPECT_FALSE(press->pressDown());
}

// The margin's origin is (0, 100), so a tap at (5, 10) inside it lies at (5, 110) in the window.
// The `right` recogniser is given no direction, yet it answers a rightward swipe, while `left`
// refuses one.
TEST_F(Widgets, TapsAndSwipesReachOnlyMatchingVisibleRecognizers) {
    auto margin = std::make_shared<View>(Rect(0, 100, 40, 300));
    window->addSubview(margin);
    Log log;
    auto left = std::make_shared<SwipeGestureRecognizer>();
    left->direction = swipe_direction::Left;
    left->addTarget("gotoNextPage", [&](GestureRecognizer&) { log.push_back("next"); });
    auto right = std::make_shared<SwipeGestureRecognizer>();
    right->addTarget("gotoPrevPage", [&](GestureRecognizer&) { log.push_back("previous"); });
    auto tap = std::make_shared<TapGestureRecognizer>();
    Point where;
    tap->addTarget("imageTapped:", [&](GestureRecognizer& r) { where = r.locationInView(window.get()); });
    margin->addGestureRecognizer(left);
    margin->addGestureRecognizer(right);
    margin->addGestureRecognizer(tap);

    EXPECT_TRUE(left->swipe(swipe_direction::Left));
    EXPECT_FALSE(left->swipe(swipe_direction::Right));
    EXPECT_TRUE(right->swipe(swipe_direction::Right));
    EXPECT_EQ(log, (Log{"next", "previous"}));
    // Counts the two swipe recognisers, which sit on a visible view.
    EXPECT_EQ(visibleRecognizers(*window, "Swipe").size(), 2u);
    EXPECT_TRUE(tap->tap(Point{5, 10}));
    EXPECT_EQ(where, (Point{5, 110})) << "the tap's place in window coordinates";

    margin->setUserInteractionEnabled(false);
    // Once the margin takes no interaction, the tap fails; removing the recogniser also clears its
    // view.
    EXPECT_FALSE(tap->tap());
    margin->removeGestureRecognizer(tap.get());
    EXPECT_EQ(tap->view(), nullptr);
}

namespace {

// Acts as a typical search bar delegate would. It shows Cancel when editing begins, gives up the
// focus on Search, and clears the text and hides Cancel on Cancel. `mayBegin` decides whether
// editing may start.
class SearchLog : public SearchBarDelegate {
public:
    Log log;
    bool mayBegin = true;
    bool searchBarShouldBeginEditing(SearchBar&) override {
        log.push_back("shouldBegin");
        return mayBegin;
    }
    void searchBarTextDidBeginEditing(SearchBar& b) override {
        log.push_back("didBegin");
        b.setShowsCancelButton(true, true);
    }
    void searchBarTextDidEndEditing(SearchBar&) override { log.push_back("didEnd"); }
    void textDidChange(SearchBar&, const std::string& t) override { log.push_back("change " + t); }
    void searchBarSearchButtonClicked(SearchBar& b) override {
        log.push_back("search " + b.text);
        // Giving up the focus here is what puts "didEnd" between "search home" and "cancel" in the
        // expected log.
        b.resignFirstResponder();
    }
    void searchBarCancelButtonClicked(SearchBar& b) override {
        log.push_back("cancel");
        // Cleared from code, so, as the test later shows, no "change" entry follows.
        b.text.clear();
        b.setShowsCancelButton(false, true);
    }
};

// Several fields share one log, and each entry carries the field's name. `mayBegin` and `mayEnd`
// let a test refuse the focus, and Return is always accepted.
class FieldLog : public TextFieldDelegate {
public:
    // A reference, so the Log must outlive the delegate; in the test it is a local of the test
    // body.
    Log& log;
    std::string name;
    bool mayBegin = true, mayEnd = true;
    FieldLog(Log& l, std::string n) : log(l), name(std::move(n)) {}
    bool textFieldShouldBeginEditing(TextField&) override { return mayBegin; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back(name + " began"); }
    bool textFieldShouldEndEditing(TextField&) override { return mayEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back(name + " ended"); }
    bool textFieldShouldReturn(TextField& f) override {
        log.push_back(name + " return");
        return true;
    }
};

}  // namespace

// type sets the whole text rather than appending: "hom" then "home" logs "change home", not
// "homhome". Cancel still answers after Search has ended editing, because only the cancel callback
// hides it.
TEST_F(Widgets, SearchBarTellsItsDelegateInTheOrderTheUserWorksIt) {
    auto bar = std::make_shared<SearchBar>(Rect(0, 44, 320, 44));
    auto log = std::make_shared<SearchLog>();
    bar->delegate = log;
    window->addSubview(bar);
    EXPECT_FALSE(bar->tapCancel()) << "Cancel is hidden until editing begins";
    EXPECT_FALSE(bar->pressSearch()) << "no keyboard without the focus";
    EXPECT_TRUE(bar->becomeFirstResponder());
    bar->type("hom");
    bar->type("home");
    EXPECT_TRUE(bar->pressSearch());
    EXPECT_TRUE(bar->tapCancel());
    EXPECT_EQ(log->log,
              (Log{"shouldBegin", "didBegin", "change hom", "change home", "search home", "didEnd", "cancel"}));
    EXPECT_EQ(bar->text, "");
    EXPECT_FALSE(bar->showsCancelButton());

    // Setting the text from code tells nobody; a refused begin keeps the text.
    log->log.clear();
    bar->text = "code";
    log->mayBegin = false;
    // The refused begin is asked once, and neither the text nor the log changes further.
    bar->type("typed");
    EXPECT_EQ(bar->text, "code");
    EXPECT_EQ(log->log, Log{"shouldBegin"});
    EXPECT_NE(dumpView(*window).find("SearchBar (0, 44, 320, 44) \"code\""), std::string::npos);
}

// Typing into `a` gives it the focus. Moving the focus to `b` logs a's end before b's begin, and
// `a` also sends its EditingDidBegin and EditingDidEnd control events. A field whose delegate will
// not end editing keeps the focus. A field that will not begin ignores typing.
TEST_F(Widgets, TheFocusMovesBetweenFieldsAndAFieldMayRefuseIt) {
    Log log;
    auto a = std::make_shared<TextField>(), b = std::make_shared<TextField>();
    auto da = std::make_shared<FieldLog>(log, "a"), db = std::make_shared<FieldLog>(log, "b");
    a->delegate = da;
    b->delegate = db;
    window->addSubview(a);
    window->addSubview(b);
    std::vector<std::string> actions;
    a->addTarget(
        "began", [&] { actions.push_back("EditingDidBegin"); }, ControlEvent::EditingDidBegin);
    a->addTarget(
        "ended", [&] { actions.push_back("EditingDidEnd"); }, ControlEvent::EditingDidEnd);

    a->type("first");
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_EQ(log, (Log{"a began", "a ended", "b began"}));
    EXPECT_EQ(actions, (std::vector<std::string>{"EditingDidBegin", "EditingDidEnd"}));

    // A field that will not end editing keeps the focus; one that will not begin never gets it.
    db->mayEnd = false;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    db->mayEnd = true;
    da->mayBegin = false;
    a->type("refused");
    EXPECT_EQ(a->text, "first");
    EXPECT_TRUE(b->isFirstResponder());

    // Return asks the delegate, then the field gives up the focus.
    log.clear();
    // Return logs the delegate's answer first, then the end of editing, and leaves no field
    // focused.
    b->pressReturn();
    EXPECT_EQ(log, (Log{"b return", "b ended"}));
    EXPECT_FALSE(b->isFirstResponder());
    // A field leaving the window while focused ends its editing.
    b->becomeFirstResponder();
    log.clear();
    // Leaving the window while focused ends editing without any other call.
    b->removeFromSuperview();
    EXPECT_EQ(log, Log{"b ended"});
}

// Selection changed from code sends no ValueChanged; only the user's tap counts. With two segments
// there is no index 2. The 200-wide control splits into two 100-wide views, so the second sits at
// x = 100. An index of 7 is out of range and clears the selection. The dump marks the selected
// segment with '*'.
TEST_F(Widgets, SegmentsAndTabItemsReportTheUsersChoiceOnly) {
    auto segment = std::make_shared<SegmentedControl>(std::vector<std::string>{"KM", "ML"});
    segment->setFrame(Rect(10, 10, 200, 30));
    window->addSubview(segment);
    int changes = 0;
    segment->addTarget(
        "segmentClicked:", [&] { ++changes; }, ControlEvent::ValueChanged);
    segment->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(segment->tapSegment(1));
    EXPECT_FALSE(segment->tapSegment(2));
    EXPECT_EQ(segment->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(segment->subviews().size(), 2u) << "one view per segment, in order";
    EXPECT_EQ(segment->subviews()[1]->frame(), Rect(100, 0, 100, 30));
    segment->setSelectedSegmentIndex(7);
    EXPECT_EQ(segment->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    segment->setSelectedSegmentIndex(1);
    EXPECT_NE(dumpView(*window).find("SegmentedControl (10, 10, 200, 30) [\"KM\" *\"ML\"]"), std::string::npos);

    struct TabLog : TabBarDelegate {
        std::vector<int> tags;
        // Logs each selected item's tag, in the order the user picks them.
        void didSelectItem(TabBar& bar, TabBarItem& item) override { tags.push_back(item.tag); }
    };
    auto tabs = std::make_shared<TabBar>(Rect(0, 519, 320, 49));
    auto tabLog = std::make_shared<TabLog>();
    tabs->delegate = tabLog;
    for (const auto& [title, tag] : std::vector<std::pair<std::string, int>>{{"New", 0}, {"Edit", 1}, {"Save", 2}}) {
        auto item = std::make_shared<TabBarItem>();
        item->title = title;
        item->tag = tag;
        tabs->items.push_back(item);
    }
    window->addSubview(tabs);
    // An item is found by its title ("Save", tag 2) or by its tag written as text ("1" finds
    // Edit). "Print" matches neither.
    EXPECT_TRUE(tabs->tapItem("Save"));
    EXPECT_TRUE(tabs->tapItem("1"));
    EXPECT_FALSE(tabs->tapItem("Print"));
    EXPECT_EQ(tabLog->tags, (std::vector<int>{2, 1}));
    tabs->setSelectedItem(nullptr);
    EXPECT_EQ(tabs->selectedItem(), nullptr);
    EXPECT_EQ(tabLog->tags.size(), 2u) << "clearing from code tells nobody";
}

namespace {

// Its class name carries its number ("Page2"), so the shared log shows which page appeared or
// went.
class Page : public ViewController {
public:
    Page(int n, Log& log) : number(n), log_(log) {}
    std::string className() const override { return "Page" + std::to_string(number); }
    void viewWillAppear(bool) override { log_.push_back(className() + " willAppear"); }
    void viewDidDisappear(bool) override { log_.push_back(className() + " didDisappear"); }
    int number;

private:
    Log& log_;
};

// Serves as both data source and delegate. Each ask for a neighbour is logged and answered with a
// new Page, or with null before page 1 and after page `count`. The end of a turn is logged with
// the page that was showing before it.
class Pages : public PageViewControllerDataSource, public PageViewControllerDelegate {
public:
    Log& log;
    int count;
    Pages(Log& l, int n) : log(l), count(n) {}
    std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& current) override {
        // Every controller handed in here is a Page, since only Pages are ever given to the book.
        int n = static_cast<Page&>(current).number;
        log.push_back("before " + std::to_string(n));
        return n > 1 ? std::make_shared<Page>(n - 1, log) : nullptr;
    }
    std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& current) override {
        int n = static_cast<Page&>(current).number;
        log.push_back("after " + std::to_string(n));
        return n < count ? std::make_shared<Page>(n + 1, log) : nullptr;
    }
    void didFinishAnimating(PageViewController&, bool, const std::vector<std::shared_ptr<ViewController>>& previous,
                            bool completed) override {
        log.push_back(std::string(completed ? "turned from " : "fell back to ") + previous.front()->className());
    }
};

}  // namespace

// Log entries from setting the root are flushed and cleared first. A turn called with false asks
// for page 2, then falls back and keeps page 1. A full turn shows page 2 and hides page 1. A third
// turn finds nothing after page 2. Only the completed turn records a transition: a page curl from
// the right under the key "pageTurn". Exactly one child controller remains.
TEST_F(Widgets, PagesTurnThroughTheDataSourceWithACurlOnTheLayer) {
    Log log;
    auto book = std::make_shared<PageViewController>();
    auto pages = std::make_shared<Pages>(log, 2);
    book->dataSource = pages;
    book->delegate = pages;
    book->setViewControllers({std::make_shared<Page>(1, log)}, PageViewControllerNavigationDirection::Forward, false);
    window->setRootViewController(book);
    loop().runUntilIdle();
    log.clear();

    EXPECT_FALSE(book->turnForward(false)) << "a turn let fall back keeps the page";
    EXPECT_TRUE(book->turnForward());
    EXPECT_FALSE(book->turnForward()) << "no page after the last";
    EXPECT_EQ(log, (Log{"after 1", "fell back to Page1", "after 1", "Page2 willAppear", "Page1 didDisappear",
                        "turned from Page1", "after 2"}));
    EXPECT_EQ(static_cast<Page&>(*book->viewControllers().front()).number, 2);
    ASSERT_TRUE(book->view()->layer().animationForKey("pageTurn"));
    EXPECT_EQ(book->view()->layer().animationForKey("pageTurn")->type, "pageCurl");
    EXPECT_EQ(events("transition"), std::vector<std::string>{"pageCurl fromRight 0.5s key=pageTurn"});
    EXPECT_EQ(book->childViewControllers().size(), 1u);
}

// The first screen's title becomes the back title once the second screen is pushed. The bar, as
// wide as the 375-wide window, shows the second screen's empty title and its Refresh item. Going
// back shows Page1 before Page2 disappears and detaches Page2 from the stack. With only the root
// left, neither tapBack nor popViewControllerAnimated does anything.
TEST_F(Widgets, NavigationStackShowsTheTopScreenAndItsBarItems) {
    Log log;
    auto first = std::make_shared<Page>(1, log), second = std::make_shared<Page>(2, log);
    first->navigationItem().title = "Feeds";
    int refreshed = 0;
    second->navigationItem().rightBarButtonItem = std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Refresh, [&] { ++refreshed; }, "refresh");
    auto nav = std::make_shared<NavigationController>(first);
    window->setRootViewController(nav);
    loop().runUntilIdle();
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second.get());
    EXPECT_EQ(second->navigationController(), nav.get());
    EXPECT_EQ(nav->navigationBar().backTitle, "Feeds");
    EXPECT_TRUE(nav->navigationBar().right->tap());
    EXPECT_EQ(refreshed, 1);
    EXPECT_NE(dumpView(*window).find("NavigationBar (0, 0, 375, 44) < \"Feeds\" \"\" right=\"Refresh\""),
              std::string::npos)
        << dumpView(*window);

    log.clear();
    EXPECT_TRUE(nav->tapBack());
    EXPECT_EQ(log, (Log{"Page1 willAppear", "Page2 didDisappear"}));
    EXPECT_EQ(second->navigationController(), nullptr);
    EXPECT_FALSE(nav->tapBack()) << "the root is never popped";
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
}

// lastWindow finds the fixture's window. The show event records the label as it was before
// labelText was set, and the hide event records the label set since. After hiding, the overlay has
// left its window, so a second hide finds nothing.
TEST_F(Widgets, ProgressOverlayShowsItsLabelOnTheLastWindowUntilHidden) {
    Window* last = ProgressOverlay::lastWindow();
    ASSERT_EQ(last, window.get());
    auto overlay = ProgressOverlay::showAddedTo(*last, true);
    overlay->labelText = "Sending";
    EXPECT_EQ(ProgressOverlay::overlayFor(*last), overlay);
    EXPECT_NE(dumpScreen().find("ProgressOverlay (0, 0, 375, 667) \"Sending\""), std::string::npos) << dumpScreen();
    EXPECT_TRUE(ProgressOverlay::hideFor(*last, true));
    EXPECT_FALSE(ProgressOverlay::hideFor(*last, true)) << "nothing left to hide";
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(events("progress"), (std::vector<std::string>{"show \"\"", "hide \"Sending\""}));
}

// animate applies the end frame at once, records one 0.5 s animation, and calls its completion
// only once the whole duration has passed: not at 0.4 s, but at 0.5 s. A view transition leaves
// its description under the key "transition". A sheet presented with animation, after the root has
// settled, leaves a "presentation" animation on the window's layer.
TEST_F(Widgets, AnimationsEndAtOnceAndCompleteAfterTheirDuration) {
    auto menu = std::make_shared<View>(Rect(199, -80, 120, 80));
    window->addSubview(menu);
    bool finished = false;
    animate(
        0.5, [&] { menu->setFrame(Rect(255, 44, 120, 80)); }, [&](bool done) { finished = done; });
    EXPECT_EQ(menu->frame(), Rect(255, 44, 120, 80)) << "the end state at once";
    ASSERT_EQ(recordedAnimations().size(), 1u);
    EXPECT_EQ(recordedAnimations()[0].duration, 0.5);
    loop().advance(0.4);
    EXPECT_FALSE(finished);
    loop().advance(0.1);
    EXPECT_TRUE(finished);

    transitionWithView(*menu, 0.75, ViewTransition::FlipFromLeft, {});
    EXPECT_EQ(menu->layer().animationForKey("transition")->describe(), "flip fromLeft 0.75s");

    // A screen presented with animation leaves its transition on the window's layer.
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    loop().runUntilIdle();
    auto sheet = std::make_shared<ViewController>();
    sheet->modalTransitionStyle = ModalTransitionStyle::FlipHorizontal;
    root->presentViewController(sheet, true);
    ASSERT_TRUE(window->layer().animationForKey("presentation"));
    EXPECT_EQ(window->layer().animationForKey("presentation")->type, "flipHorizontal");
}
