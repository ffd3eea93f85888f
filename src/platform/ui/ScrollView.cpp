/*
 * Implements scrolling and zooming for ScrollView. Offsets range from a minimum set by the content
 * inset to a maximum set by content size, inset and frame. Each offset change goes through
 * moveOffset, which notifies the subclass, the onScroll callback and the delegate, in that order.
 * drag plays a whole gesture at once, from begin-dragging to the rest position, and pinch and
 * pinchTo play a zoom the same way. The zoom scale belongs to one zooming view; switching to
 * another view resets it to 1.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

// ---- ScrollView ---------------------------------------------------------------

std::string ScrollView::describe() const {
    std::string state = "content=" + formatNumber(contentSize.width) + "x" + formatNumber(contentSize.height);
    if (contentOffset_.x != 0 || contentOffset_.y != 0)
        state += " offset=(" + formatNumber(contentOffset_.x) + ", " + formatNumber(contentOffset_.y) + ")";
    if (zoomScale_ != 1) state += " zoom=" + formatNumber(zoomScale_);
    if (pagingEnabled) state += " paging";
    return describeWith(state);
}

Point ScrollView::minimumOffset() const { return {-contentInset.left, -contentInset.top}; }

// The maximum is never below the minimum, so content smaller than the frame cannot scroll. For
// example, content 300 high in a 500-high frame with no insets gives a maximum y of max(0, -200) =
// 0.
Point ScrollView::maximumOffset() const {
    Point lo = minimumOffset();
    return {std::max(lo.x, contentSize.width + contentInset.right - frame().width()),
            std::max(lo.y, contentSize.height + contentInset.bottom - frame().height())};
}

Point ScrollView::clampOffset(const Point& offset) const {
    Point lo = minimumOffset(), hi = maximumOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::moveOffset(const Point& offset) {
    contentOffset_ = offset;
    // Holds a strong reference while the callbacks run, so a callback that drops the last owner
    // does not destroy the view mid-call.
    auto keep = weak_from_this().lock();
    contentOffsetDidChange();
    if (onScroll) onScroll();
    if (auto d = lockedDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    // A NaN coordinate is ignored; any other offset is taken as given, without clamping.
    if (std::isnan(offset.x) || std::isnan(offset.y)) return;
    moveOffset(offset);
    if (!animated) return;
    // The animation ends at once; its end is reported on the next turn.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        if (auto d = self->lockedDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (std::isnan(scale) || scale <= 0) return;
    auto d = lockedDelegate();
    View* zooming = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    followZoomingView(zooming);
    // The limits are ordered first, so a swapped minimum and maximum still give a valid range.
    double lo = std::min(minimumZoomScale, maximumZoomScale), hi = std::max(minimumZoomScale, maximumZoomScale);
    double next = std::clamp(scale, lo, hi);
    // Example: going from zoom 1 to 2 doubles a 100x80 zooming view to 200x160, and the content
    // size with it. With no zooming view, only the scale changes.
    if (zooming && zoomScale_ > 0) {
        // The zoomed view keeps its origin and grows from its unzoomed size; the
        // content is as large as the zoomed view (wherever it has been moved to).
        Rect f = zooming->frame();
        double factor = next / zoomScale_;
        f.size = {f.width() * factor, f.height() * factor};
        zooming->setFrame(f);
        contentSize = f.size;
    }
    zoomScale_ = next;
    if (d) d->scrollViewDidZoom(*this);
}

bool ScrollView::drag(const Point& target) {
    if (!scrollEnabled || std::isnan(target.x) || std::isnan(target.y)) return false;
    auto keep = weak_from_this().lock();
    Point start = contentOffset_;
    if (auto d = lockedDelegate()) d->scrollViewWillBeginDragging(*this);
    // Without bounces the content stops at its edges while the finger moves on.
    moveOffset(bounces ? target : clampOffset(target));
    Point rest;
    if (pagingEnabled) {
        double w = frame().width(), h = frame().height();
        // Paging moves at most one page from the page the drag started on. A 320-wide view at
        // offset 320 dragged to 1100 rounds to page 3, is clamped to page 2, and rests at 640.
        auto page = [](double offset, double from, double size) {
            if (size <= 0) return from;
            double startPage = std::round(from / size);
            double p = std::clamp(std::round(offset / size), startPage - 1, startPage + 1);
            return p * size;
        };
        rest = clampOffset({page(target.x, start.x, w), page(target.y, start.y, h)});
    } else {
        // Otherwise targetContentOffset picks the rest position from the clamped target, and the
        // result is clamped again.
        rest = clampOffset(targetContentOffset(clampOffset(target)));
    }
    // End-dragging reports whether the view decelerates, meaning the rest position differs from
    // where the finger left it; end-decelerating is sent either way.
    bool decelerates = !(rest == contentOffset_);
    if (auto d = lockedDelegate()) d->scrollViewDidEndDragging(*this, decelerates);
    if (decelerates) moveOffset(rest);
    if (auto d = lockedDelegate()) d->scrollViewDidEndDecelerating(*this);
    return true;
}

void ScrollView::followZoomingView(View* zooming) {
    if (!zooming) return;
    if (zoomedBefore_ && zoomedView_.lock().get() != zooming) zoomScale_ = 1;
    zoomedView_ = zooming->weak_from_this();
    zoomedBefore_ = true;
}

View* ScrollView::zoomingView() {
    auto d = lockedDelegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

bool ScrollView::pinch(double factor) {
    if (std::isnan(factor) || factor <= 0) return false;
    // The zoom the pinch starts from belongs to the view zooming now.
    followZoomingView(zoomingView());
    return pinchTo(zoomScale_ * factor);
}

bool ScrollView::pinchTo(double scale) {
    if (std::isnan(scale) || scale <= 0) return false;
    auto d = lockedDelegate();
    View* zooming = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zooming) return false;
    auto keep = weak_from_this().lock();
    followZoomingView(zooming);
    // The delegate calls bracket the zoom, and the end call reports the clamped scale, not the
    // requested one.
    d->scrollViewWillBeginZooming(*this, zooming);
    setZoomScale(scale);
    d->scrollViewDidEndZooming(*this, zooming, zoomScale_);
    return true;
}

}  // namespace platform::ui
