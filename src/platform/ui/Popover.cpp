/*
 * Keeps a per-environment list of the popovers on screen and moves a content screen into and out
 * of the window. presentPopoverFromRect adds the popover to the list and the content view to the
 * window, sending the first appearance notice at once and the finishing one on the next run-loop
 * turn. close undoes both and sends the two disappearance notices back to back. dismissByUser is
 * close plus onDidDismiss, while dismissPopoverAnimated closes without telling anyone. containing
 * and frontScreens read the same list, which holds each popover strongly while it shows.
 */
#include "platform/ui/Popover.h"

#include <algorithm>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// The popovers on screen; the platform holds them while they show.
struct VisiblePopovers {
    std::vector<std::shared_ptr<PopoverController>> list;
    // There is one list per current Environment, fetched from its services.
    static VisiblePopovers& current() { return Environment::current().service<VisiblePopovers>(); }
};

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() = default;

std::shared_ptr<PopoverController> PopoverController::make(std::shared_ptr<ViewController> content) {
    return std::make_shared<PopoverController>(std::move(content));
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View& view, unsigned, bool animated) {
    // Showing a popover that is already visible, or one without content, does nothing; the arrow
    // directions are ignored.
    if (visible_ || !content_) return;
    Window* window = view.window();
    if (!window) {
        debugLog("a popover can only be shown from a view in a window");
        return;
    }
    anchor_ = rect;
    visible_ = true;
    // The list's shared_ptr keeps the popover alive while it shows, even if its owner drops it;
    // shared_from_this needs the popover to be owned by a shared_ptr, as make() gives.
    VisiblePopovers::current().list.push_back(shared_from_this());
    auto shown = content_->view();
    // The content goes just below the rectangle at its left edge, sized by popoverContentSize:
    // rect (10,20,100,30) with the default size gives frame (10,50,320,480), used in the window as
    // given.
    shown->setFrame(Rect(rect.x(), rect.maxY(), popoverContentSize.width, popoverContentSize.height));
    record("popover", content_->className() + " from " + rect.toString());
    content_->notifyAppearance(true, false, animated);
    window->addSubview(shown);
    // The weak pointer lets a popover closed and dropped before the next turn go away; the
    // finishing notice is sent only if it still shows and its content is still appearing.
    std::weak_ptr<PopoverController> weak = weak_from_this();
    RunLoop::main().post([weak, animated] {
        auto self = weak.lock();
        if (self && self->visible_ && self->content_->appearance() == ViewController::Appearance::Appearing)
            self->content_->notifyAppearance(true, true, animated);
    });
}

void PopoverController::close(bool animated) {
    if (!visible_) return;
    // This keeps the popover alive through the rest of close, since erasing it from the list may
    // drop the last reference.
    auto keep = shared_from_this();
    visible_ = false;
    auto& list = VisiblePopovers::current().list;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    record("popover-dismiss", content_->className());
    content_->notifyAppearance(false, false, animated);
    // viewIfLoaded avoids loading the content's view just to remove it.
    if (auto* v = content_->viewIfLoaded()) v->removeFromSuperview();
    content_->notifyAppearance(false, true, animated);
}

void PopoverController::dismissPopoverAnimated(bool animated) { close(animated); }

void PopoverController::dismissByUser() {
    if (!visible_) return;
    // This keeps the popover alive for onDidDismiss after close has removed it from the list.
    auto keep = shared_from_this();
    close(true);
    if (onDidDismiss) onDidDismiss(*this);
}

PopoverController* PopoverController::containing(const ViewController* content) {
    // Without a current environment there is no list, so nothing is found.
    if (!Environment::hasCurrent()) return nullptr;
    for (auto& p : VisiblePopovers::current().list)
        if (p->content_.get() == content) return p.get();
    return nullptr;
}

std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() {
    return VisiblePopovers::current().list;
}

std::vector<std::shared_ptr<ViewController>> frontScreens() {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!Environment::hasCurrent()) return out;
    // Only the key window's topmost presented screen counts; other windows are skipped.
    if (auto* window = Application::shared().keyWindow(); window && window->rootViewController())
        out.push_back(window->rootViewController()->topmostViewController()->shared_from_this());
    auto popovers = PopoverController::visiblePopovers();
    // Walking the list backwards puts the newest popover first.
    for (auto it = popovers.rbegin(); it != popovers.rend(); ++it) out.push_back((*it)->contentViewController());
    return out;
}

}  // namespace platform::ui
