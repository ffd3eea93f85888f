// Scenario commands for the user's hands on the screen in front: the search
// bar's Cancel, a row swiped away and its deletion confirmed, a segment
// picked, a pinch to a zoom, a button held down and let go, a slider dragged,
// and a touch beside the controls.

#include <string>

#include "host/Host.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

bool cancelSearch(Scenario& s, const Arguments& args) {
    settle();
    if (!args.empty()) {
        s.fail("cancel-search takes no words");
        return false;
    }
    auto* bar = findOnScreen<SearchBar>([](SearchBar& b) { return b.showsCancelButton(); });
    if (!bar || !bar->tapCancel()) {
        s.fail("no search bar in front shows its Cancel button");
        return false;
    }
    settle();
    return true;
}

// The swipe shows the row's Delete button; the tap on it asks the screen to delete.
bool deleteRow(Scenario& s, const Arguments& args) {
    settle();
    auto path = args.size() == 1 ? parseIndexPath(args[0]) : std::nullopt;
    if (!path) {
        s.fail("delete-row needs a row number (N, or SECTION.N)");
        return false;
    }
    auto* table = findOnScreen<TableView>();
    if (!table) {
        s.fail("no table is shown");
        return false;
    }
    if (!table->swipeToDelete(*path)) {
        s.fail("row " + path->toString() + " of the table cannot be deleted");
        return false;
    }
    table->tapDeleteConfirmation();
    settle();
    return true;
}

bool segment(Scenario& s, const Arguments& args) {
    settle();
    auto index = args.size() == 1 ? wholeNumber(args[0]) : std::nullopt;
    if (!index) {
        s.fail("segment needs a segment number (from 0)");
        return false;
    }
    auto* control = findOnScreen<SegmentedControl>();
    if (!control) {
        s.fail("no segmented control is shown");
        return false;
    }
    if (*index < 0 || *index >= control->numberOfSegments() || !control->tapSegment(static_cast<int>(*index))) {
        s.fail("the segmented control has no segment " + shownInError(args[0]) + " to pick");
        return false;
    }
    settle();
    return true;
}

bool zoom(Scenario& s, const Arguments& args) {
    settle();
    auto scale = args.size() == 1 ? parseNumber(args[0]) : std::nullopt;
    if (!scale || *scale <= 0) {
        s.fail("zoom needs a scale above 0 (1: the view's own size)");
        return false;
    }
    // The zooming view the user sees: a page scrolled out of the window does not count.
    auto* view = findOnScreen<ScrollView>([](ScrollView& v) { return v.zoomingView() && inWindowArea(v); });
    if (!view) {
        s.fail("nothing on screen zooms");
        return false;
    }
    view->pinchTo(*scale);
    settle();
    return true;
}

// The control `press` holds down, until `release` lets it go.
std::weak_ptr<View>& heldControl() {
    static std::weak_ptr<View> held;
    return held;
}

bool press(Scenario& s, const Arguments& args) {
    settle();
    const std::string what = args.text();
    Window* window = Application::shared().keyWindow();
    Control* control = window && !what.empty() ? findControl(*window, what) : nullptr;
    if (!control) {
        s.fail("nothing to press named '" + shownInError(what) + "'");
        return false;
    }
    if (auto held = heldControl().lock()) {
        s.fail("a control is held down already; release it first");
        return false;
    }
    if (!control->touchDown()) {
        s.fail("'" + shownInError(what) + "' takes no touches");
        return false;
    }
    heldControl() = control->weak_from_this();
    settle();
    return true;
}

bool release(Scenario& s, const Arguments& args) {
    settle();
    const std::string what = args.text();
    auto held = std::dynamic_pointer_cast<Control>(heldControl().lock());
    Window* window = Application::shared().keyWindow();
    Control* named = window && !what.empty() ? findControl(*window, what) : nullptr;
    // The control held may have left the screen since (its screen closed): the finger still comes up.
    if (!held || (named && named != held.get())) {
        s.fail("'" + shownInError(what) + "' is not held down");
        return false;
    }
    heldControl().reset();
    held->touchUp();
    settle();
    return true;
}

bool slide(Scenario& s, const Arguments& args) {
    settle();
    auto value = args.size() >= 2 ? parseNumber(args[args.size() - 1]) : std::nullopt;
    const std::string what = args.text(0, args.size() - 1);
    Window* window = Application::shared().keyWindow();
    auto* slider = value && window ? dynamic_cast<Slider*>(findControl(*window, what)) : nullptr;
    if (!value) {
        s.fail("slide needs a slider and a value");
        return false;
    }
    // The drag's actions may close the screen that holds the slider.
    auto keep = slider ? slider->weak_from_this().lock() : nullptr;
    if (!slider || !slider->touchDown()) {
        s.fail("no slider to drag named '" + shownInError(what) + "'");
        return false;
    }
    slider->slide(static_cast<float>(*value));
    slider->touchUp();
    settle();
    return true;
}

// A touch on the screen in front that lands on no control: it reaches the screen.
bool touch(Scenario& s, const Arguments& args) {
    settle();
    Window* window = Application::shared().keyWindow();
    ViewController* root = window ? window->rootViewController().get() : nullptr;
    ViewController* front = root ? root->topmostViewController() : nullptr;
    if (!args.empty() || !front) {
        s.fail(args.empty() ? "no screen is shown" : "touch takes no words");
        return false;
    }
    auto keep = front->shared_from_this();
    front->touchesBegan();
    settle();
    return true;
}

const HostCommands registration{
    {"cancel-search", "cancel-search             tap Cancel on the search bar in front", &cancelSearch},
    {"delete-row",
     "delete-row N | delete-row SECTION.N  swipe a row of the table in front away and tap its Delete button",
     &deleteRow},
    {"segment", "segment N                 pick segment N (from 0) of the segmented control in front", &segment},
    {"zoom", "zoom SCALE                pinch the zooming view in front until its zoom is SCALE", &zoom},
    {"press", "press TEXT                hold the control TEXT down (until release)", &press},
    {"release", "release TEXT              let go of the control held down", &release},
    {"slide", "slide TEXT VALUE          drag the slider TEXT (its id or action) to VALUE", &slide},
    {"touch", "touch                     touch the screen in front where no control is", &touch},
};

}  // namespace

}  // namespace tovimar::host
