/*
 * Keeps a tree of views: each view owns its subviews through shared pointers and points back to
 * its superview and window without owning them. Every hierarchy change runs through canAdopt,
 * detach and adopt, so a view has at most one superview and its whole subtree follows it into the
 * new window through setWindowRecursive. A size change cascades to masked subviews by
 * autoresizing. Focus moves through the window's first-responder slot with the should/did editing
 * hooks around it.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Describe.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// ---- View -------------------------------------------------------------------

View::View() : layer_(std::make_shared<Layer>()) {}

// The layer gets the same frame; setFrame keeps the two in step afterwards.
View::View(const Rect& frame) : frame_(frame), layer_(std::make_shared<Layer>()) { layer_->frame = frame; }

View::~View() {
    // Recognisers are told the view is gone so none keeps pointing at it.
    for (auto& r : recognizers_) r->attach(nullptr);
    // Subviews that outlive this view (held elsewhere) lose their superview and window.
    for (auto& v : subviews_) {
        v->superview_ = nullptr;
        v->setWindowRecursive(nullptr);
    }
    // A focused view empties the window's first-responder slot so the window holds no pointer to
    // it.
    if (window_ && window_ != this && window_->firstResponder() == this) window_->setFirstResponder(nullptr);
}

std::string View::styleText() const {
    std::string style;
    // Words are joined by one space, with none before the first.
    auto add = [&style](const std::string& word) { style += (style.empty() ? "" : " ") + word; };
    if (auto bg = backgroundColor()) add("bg=" + bg->toString());
    if (tintColor) add("tint=" + tintColor->toString());
    // Alpha 1, the default, and alpha 0, which describeWith reports as transparent, are left out.
    if (alpha_ > 0 && alpha_ < 1) add("alpha=" + formatNumber(alpha_));
    return style;
}

std::string View::describeWith(const std::string& state) const {
    std::string line = kind() + " " + frame_.toString();
    if (!state.empty()) line += " " + state;
    if (std::string style = styleText(); !style.empty()) line += " " + style;
    if (!transform_.isIdentity()) {
        const AffineTransform& t = transform_;
        line += " transform=(" + formatNumber(t.a) + ", " + formatNumber(t.b) + ", " + formatNumber(t.c) + ", " +
                formatNumber(t.d) + ", " + formatNumber(t.tx) + ", " + formatNumber(t.ty) + ")";
    }
    if (!identifier_.empty()) line += " id=" + identifier_;
    // A hidden view shows nothing, so whether it is also transparent is not said.
    if (hidden_)
        line += " hidden";
    else if (alpha_ <= 0)
        line += " transparent";
    return line;
}

std::string View::describe() const { return describeWith(""); }

void View::setFrame(const Rect& r) {
    Size oldSize = frame_.size;
    frame_ = r;
    layer_->frame = r;
    // Only a size change resizes subviews; moving the view leaves them as they are.
    if (!(oldSize == r.size)) autoresizeSubviews(oldSize);
}

namespace {

// One axis of autoresizing: the leading margin, the size and the trailing
// margin of a subview inside a superview whose length changed by `delta`.
void stretchAxis(double& lead, double& size, double& trail, bool flexLead, bool flexSize, bool flexTrail,
                 double delta) {
    // Example: lead 10, size 80, trail 10 with both margins flexible and delta 20 gives total 20,
    // so each margin gets 20 * 10 / 20 = 10: lead 20, size 80, trail 20. If both margins were 0,
    // each would get 20 / 2 = 10.
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0) return;
    double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    auto share = [&](bool flexible, double value) {
        if (!flexible) return 0.0;
        return total > 0 ? delta * value / total : delta / count;
    };
    // All shares are taken from the old values before any of them changes.
    double dLead = share(flexLead, lead), dSize = share(flexSize, size), dTrail = share(flexTrail, trail);
    lead += dLead;
    size += dSize;
    trail += dTrail;
}

}  // namespace

void View::autoresizeSubviews(const Size& oldSize) {
    for (const auto& child : subviews_) {
        std::uint32_t m = child->autoresizing_;
        if (m == 0) continue;
        Rect f = child->frame_;
        // The trailing margins come from the old superview size, since frame_ already holds the
        // new one.
        double left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
        double top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.origin.y - f.size.height;
        stretchAxis(left, width, right, m & autoresizing::FlexibleLeftMargin, m & autoresizing::FlexibleWidth,
                    m & autoresizing::FlexibleRightMargin, frame_.size.width - oldSize.width);
        stretchAxis(top, height, bottom, m & autoresizing::FlexibleTopMargin, m & autoresizing::FlexibleHeight,
                    m & autoresizing::FlexibleBottomMargin, frame_.size.height - oldSize.height);
        // The new frame needs only the leading margin and size; the trailing share only keeps the
        // split right.
        child->setFrame(Rect(left, top, width, height));
    }
}

void View::setBounds(const Rect& r) {
    Point c = center();
    // Only the size of r counts; the centre is kept. Example: centre (50, 50) and size 20 x 10
    // give frame (40, 45, 20, 10).
    setFrame(Rect(c.x - r.width() / 2, c.y - r.height() / 2, r.width(), r.height()));
}

void View::setCenter(const Point& c) {
    Rect r = frame_;
    r.origin = {c.x - r.width() / 2, c.y - r.height() / 2};
    setFrame(r);
}

bool View::canAdopt(const View* v) const {
    if (!v || v == this) return false;
    // A view may not hold one of its own ancestors (or a window) as a subview.
    if (isDescendantOf(v)) return false;
    // A window is never made a subview.
    if (dynamic_cast<const Window*>(v)) return false;
    return true;
}

void View::detach(View* v) {
    View* parent = v->superview_;
    if (!parent) return;
    auto& list = parent->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [v](const auto& s) { return s.get() == v; });
    // The link is cleared even when the parent's list does not hold the view.
    v->superview_ = nullptr;
    if (it != list.end()) list.erase(it);
}

void View::adopt(const std::shared_ptr<View>& v, std::size_t index) {
    // Indexes past the end put the view last.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), v);
    v->superview_ = this;
    // The subtree is walked only when the window actually changes.
    if (v->window_ != window_) v->setWindowRecursive(window_);
}

std::size_t View::indexOf(const View* v) const {
    for (std::size_t i = 0; i < subviews_.size(); ++i)
        if (subviews_[i].get() == v) return i;
    // The list's size means "not a subview of this view"; callers rely on it.
    return subviews_.size();
}

void View::addSubview(std::shared_ptr<View> v) {
    if (!canAdopt(v.get())) return;
    // Detaching first lets re-adding a current subview move it rather than hold it twice.
    detach(v.get());
    adopt(v, topIndex());
}

void View::insertSubview(std::shared_ptr<View> v, std::size_t index) {
    if (!canAdopt(v.get())) return;
    detach(v.get());
    adopt(v, std::min(index, topIndex()));
}

void View::insertSubviewBelow(std::shared_ptr<View> v, const View* sibling) {
    if (!canAdopt(v.get()) || v.get() == sibling) return;
    detach(v.get());
    // Taken after the detach, so it is already shifted if v sat before the sibling.
    std::size_t i = indexOf(sibling);  // the end when the sibling is not ours
    adopt(v, std::min(i, topIndex()));
}

void View::insertSubviewAbove(std::shared_ptr<View> v, const View* sibling) {
    if (!canAdopt(v.get()) || v.get() == sibling) return;
    detach(v.get());
    std::size_t i = indexOf(sibling);
    // Example: sibling at index 2 puts v at 3; a sibling not found puts v at the end; both are
    // capped at topIndex.
    adopt(v, std::min(i < subviews_.size() ? i + 1 : subviews_.size(), topIndex()));
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // The superview may hold the only reference: keep this view alive until done.
    std::shared_ptr<View> keep = weak_from_this().lock();
    detach(this);
    // Clearing the window across the subtree also ends editing in any focused view inside it.
    setWindowRecursive(nullptr);
}

void View::bringSubviewToFront(const View* v) {
    std::size_t i = indexOf(v);
    // A view at or above topIndex, such as one a window keeps on top, stays where it is.
    if (i >= subviews_.size() || i >= topIndex()) return;
    auto s = subviews_[i];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
    // topIndex is read after the erase: with four subviews and no window, it is 3, the new end.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(topIndex()), std::move(s));
}

void View::sendSubviewToBack(const View* v) {
    std::size_t i = indexOf(v);
    if (i >= subviews_.size()) return;
    auto s = subviews_[i];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
    subviews_.insert(subviews_.begin(), std::move(s));
}

View* View::viewWithTag(int tag) {
    // This view is checked before its subviews, in order; since every view starts with tag 0,
    // asking for 0 finds this view unless it was retagged.
    if (tag_ == tag) return this;
    for (auto& v : subviews_)
        if (View* found = v->viewWithTag(tag)) return found;
    return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
    if (!ancestor) return false;
    // The walk starts at this view, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

Window* View::window() const { return window_; }

Responder View::nextResponder() const {
    // A screen's root view answers to its screen, not its superview.
    if (owner_) return Responder{nullptr, owner_};
    return Responder{superview_, nullptr};
}

bool View::isVisible() const {
    if (!window_) return false;
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_ || v->alpha_ <= 0) return false;
    return true;
}

void View::setWindowRecursive(Window* w) {
    if (dynamic_cast<Window*>(this)) return;  // a window is its own window
    if (window_ == w) return;
    // The focus is cleared while window_ still names the old window; didEndEditing runs after the
    // move.
    bool wasEditing = window_ && window_->firstResponder() == this;
    if (wasEditing) window_->setFirstResponder(nullptr);
    window_ = w;
    if (wasEditing) didEndEditing();
    for (auto& v : subviews_) v->setWindowRecursive(w);
    // Called after the subviews moved, so they hear it first.
    didMoveToWindow();
}

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder() || !window_) return false;
    if (window_->firstResponder() == this) return true;
    // Keeps this view alive while the hooks run, since they may drop its last reference.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (!shouldBeginEditing()) return false;
    if (View* current = window_ ? window_->firstResponder() : nullptr)
        if (!current->resignFirstResponder()) return false;
    if (!window_) return false;  // a hook took the view out of its window
    window_->setFirstResponder(this);
    didBeginEditing();
    return true;
}

bool View::resignFirstResponder() {
    // A view without focus has nothing to give up and succeeds.
    if (!isFirstResponder()) return true;
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (!shouldEndEditing()) return false;
    // Checked again because shouldEndEditing may already have moved the focus.
    if (isFirstResponder()) window_->setFirstResponder(nullptr);
    didEndEditing();
    return true;
}

Point View::convertPoint(const Point& p, const View* other) const {
    // Up to the root in window terms: each frame's origin adds to the point.
    Point inRoot = p;
    // The root's own frame is not added. Example: a view at (10, 20) under the root maps (5, 5) to
    // (15, 25); a scroll offset in boundsOrigin is subtracted.
    for (const View* v = this; v && v->superview_; v = v->superview_) {
        Point content = v->boundsOrigin();
        inRoot.x += v->frame_.origin.x - content.x;
        inRoot.y += v->frame_.origin.y - content.y;
    }
    if (!other) return inRoot;
    Point otherOrigin;
    for (const View* v = other; v && v->superview_; v = v->superview_) {
        Point content = v->boundsOrigin();
        otherOrigin.x += v->frame_.origin.x - content.x;
        otherOrigin.y += v->frame_.origin.y - content.y;
    }
    // Both points are in root coordinates, so the difference lands in other's coordinates.
    return {inRoot.x - otherOrigin.x, inRoot.y - otherOrigin.y};
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recogniser on another view is taken off it first.
    if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    for (const auto& r : recognizers_)
        if (r == recognizer) return;
    recognizer->attach(this);
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // Held until it is told it is detached.
    auto keep = *it;
    recognizers_.erase(it);
    keep->attach(nullptr);
}

bool View::receivesTouches() const {
    if (!isVisible()) return false;
    // Touches are refused if any view on the way up has user interaction off.
    for (const View* v = this; v; v = v->superview_)
        if (!v->userInteraction_) return false;
    return true;
}

bool View::isFirstResponder() const { return window_ && window_->firstResponder() == this; }

void View::endEditing() {
    if (!window_) return;
    View* responder = window_->firstResponder();
    // Only focus inside this subtree, this view included, is given up; a refusal is ignored.
    if (responder && responder->isDescendantOf(this)) responder->resignFirstResponder();
}

}  // namespace platform::ui
