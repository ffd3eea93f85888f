#pragma once
// Popovers (tablets): a screen shown in a floating box that points at a
// rectangle of a view. The popover's owner keeps it; while it is on screen the
// platform keeps it too. A tap outside closes it (dismissByUser) and tells the
// owner through onDidDismiss; closing it from code tells nobody.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

namespace popover_arrow {
constexpr unsigned Up = 1u << 0;
constexpr unsigned Down = 1u << 1;
constexpr unsigned Left = 1u << 2;
constexpr unsigned Right = 1u << 3;
constexpr unsigned Any = Up | Down | Left | Right;
}  // namespace popover_arrow

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController();
    static std::shared_ptr<PopoverController> make(std::shared_ptr<ViewController> content);

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    Size popoverContentSize{320, 480};

    // Shows the popover pointing at `rect` of `view` (which must be in a window).
    void presentPopoverFromRect(const Rect& rect, View& view, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return visible_; }
    // Where it points, in the coordinates of the view it was shown from.
    const Rect& anchorRect() const { return anchor_; }

    // A tap outside the popover: it closes and onDidDismiss runs.
    void dismissByUser();
    std::function<void(PopoverController&)> onDidDismiss;

    // The popover on screen that shows `content`, if any.
    static PopoverController* containing(const ViewController* content);
    // Popovers on screen, oldest first.
    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();

private:
    void close(bool animated);
    std::shared_ptr<ViewController> content_;
    Rect anchor_;
    bool visible_ = false;
};

// The screens a user may be looking at, front first: the topmost presented
// screen of the key window, then the popovers' contents, newest first.
std::vector<std::shared_ptr<ViewController>> frontScreens();
// The first of frontScreens() that is a T.
template <class T>
std::shared_ptr<T> frontScreenOf() {
    for (auto& s : frontScreens())
        if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
    return nullptr;
}

}  // namespace platform::ui
