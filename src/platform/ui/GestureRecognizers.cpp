/*
 * Carries simulated gestures to the target actions of their recognisers. Each gesture method
 * checks canReceive and records the location, then calls moveTo, which stores the state and runs a
 * copy of the targets. Tap and swipe pass through Ended straight back to Possible, while a long
 * press waits on a run-loop timer for Began. visibleRecognizers walks a view tree to find the
 * recognisers a gesture could reach, topmost first.
 */
#include "platform/ui/GestureRecognizers.h"

#include "platform/ui/View.h"

namespace platform::ui {

// ---- GestureRecognizer --------------------------------------------------------

void GestureRecognizer::addTarget(const std::string& name, std::function<void(GestureRecognizer&)> action) {
    // Targets run in the order they were added; a name added twice runs twice.
    targets_.push_back({name, std::move(action)});
}

std::vector<std::string> GestureRecognizer::actionNames() const {
    std::vector<std::string> names;
    for (const auto& t : targets_) names.push_back(t.name);
    return names;
}

void GestureRecognizer::attach(View* view) {
    view_ = view;
    // Attaching to a view, or moving to another one, forgets any state left from an earlier
    // gesture.
    state_ = GestureRecognizerState::Possible;
}

bool GestureRecognizer::canReceive() const { return enabled && view_ && view_->receivesTouches(); }

Point GestureRecognizer::defaultLocation() const {
    if (!view_) return {};
    Rect b = view_->bounds();
    return {b.midX(), b.midY()};
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (!view_ || !view || view == view_) return location_;
    return view_->convertPoint(location_, view);
}

void GestureRecognizer::moveTo(GestureRecognizerState state) {
    // The state is stored before the targets run, so an action that reads state() sees Ended or
    // Began.
    state_ = state;
    if (state == GestureRecognizerState::Possible || state == GestureRecognizerState::Failed) return;
    // Copy first: an action may add targets or close the screen that holds the view.
    auto keep = shared_from_this();
    auto targets = targets_;
    for (auto& t : targets)
        if (t.action) t.action(*this);
}

// ---- TapGestureRecognizer -----------------------------------------------------

bool TapGestureRecognizer::tap(std::optional<Point> location) {
    if (!canReceive()) return false;
    location_ = location.value_or(defaultLocation());
    // shared_from_this needs the recogniser to be owned by a shared_ptr; holding it keeps the
    // recogniser alive while actions run, even if one of them detaches it.
    auto keep = shared_from_this();
    moveTo(GestureRecognizerState::Ended);
    // Going back to Possible right away lets the next tap fire again; no targets run for this
    // step.
    moveTo(GestureRecognizerState::Possible);
    return true;
}

// ---- LongPressGestureRecognizer -----------------------------------------------

bool LongPressGestureRecognizer::pressDown(std::optional<Point> location) {
    if (!canReceive() || down_) return false;
    down_ = true;
    location_ = location.value_or(defaultLocation());
    // The timer holds only a weak pointer, so a pending press does not keep the recogniser alive;
    // if the recogniser is gone when the timer fires, nothing happens.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().after(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        // Checked again when the timer fires, because the view may have been hidden or the
        // recogniser disabled during the wait.
        if (self && self->down_ && self->canReceive()) self->moveTo(GestureRecognizerState::Began);
    });
    return true;
}

bool LongPressGestureRecognizer::release() {
    if (!down_) return false;
    down_ = false;
    timer_.cancel();
    auto keep = shared_from_this();
    bool recognised = state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
    // Failed runs no targets, so a release before the timer fires reports nothing to them.
    moveTo(recognised ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
    moveTo(GestureRecognizerState::Possible);
    return recognised;
}

// ---- SwipeGestureRecognizer ---------------------------------------------------

bool SwipeGestureRecognizer::swipe(unsigned dir, std::optional<Point> location) {
    // direction is a bitmask: a recogniser set to Right|Left (3) takes swipe(Left) because 3 & 2
    // is 2, and refuses swipe(Up) because 3 & 4 is 0.
    if (!canReceive() || !(direction & dir)) return false;
    location_ = location.value_or(defaultLocation());
    auto keep = shared_from_this();
    moveTo(GestureRecognizerState::Ended);
    moveTo(GestureRecognizerState::Possible);
    return true;
}

// ---- finding recognisers --------------------------------------------------------

namespace {

void collect(View& view, const std::string& kind, std::vector<std::shared_ptr<GestureRecognizer>>& out) {
    // A hidden or fully transparent view hides its whole subtree from gestures.
    if (view.hidden() || view.alpha() <= 0) return;
    const auto& subs = view.subviews();
    // Later subviews are drawn on top, so they are visited first, and the recognisers of each
    // subview come before those of its parent.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(**it, kind, out);
    for (const auto& r : view.gestureRecognizers())
        if (r->kind() == kind && r->enabled) out.push_back(r);
}

}  // namespace

std::vector<std::shared_ptr<GestureRecognizer>> visibleRecognizers(View& root, const std::string& kind) {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    collect(root, kind, out);
    return out;
}

}  // namespace platform::ui
