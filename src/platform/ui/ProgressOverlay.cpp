/*
 * Provides a view that covers its parent, tracks whether it is shown and records each show and
 * hide. The static helpers make one the size of the parent's bounds and show it at once, or find
 * the topmost one among a view's subviews and hide it. Hiding removes it from its parent unless
 * removeFromSuperViewOnHide is false; then it is only hidden and can be shown again.
 */
#include "platform/ui/ProgressOverlay.h"

#include "platform/core/Recorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

ProgressOverlay::ProgressOverlay(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    // Flexible width and height keep it covering the parent when the parent resizes.
    setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
}

std::string ProgressOverlay::describe() const {
    std::string state = quoteText(labelText);
    if (!detailsLabelText.empty()) state += " " + quoteText(detailsLabelText);
    return describeWith(state);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showAddedTo(View& view, bool animated, std::string label) {
    auto overlay = std::make_shared<ProgressOverlay>(view.bounds());
    overlay->labelText = std::move(label);
    view.addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayFor(View& view) {
    const auto& subs = view.subviews();
    // Searching the subviews from the back finds the one added last, which lies on top.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return overlay;
    return nullptr;
}

bool ProgressOverlay::hideFor(View& view, bool animated) {
    auto overlay = overlayFor(view);
    if (!overlay) return false;
    overlay->hide(animated);
    return true;
}

Window* ProgressOverlay::lastWindow() {
    const auto& windows = Application::shared().windows();
    return windows.empty() ? nullptr : windows.back().get();
}

void ProgressOverlay::show(bool) {
    // Showing twice, or hiding twice, records one event; the animated flag is ignored.
    if (shown_) return;
    shown_ = true;
    setHidden(false);
    record("progress", "show " + quoteText(labelText));
}

void ProgressOverlay::hide(bool) {
    if (!shown_) return;
    shown_ = false;
    // This holds the overlay while removeFromSuperview may drop the parent's reference to it.
    auto keep = weak_from_this().lock();
    record("progress", "hide " + quoteText(labelText));
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
    else
        setHidden(true);
}

}  // namespace platform::ui
