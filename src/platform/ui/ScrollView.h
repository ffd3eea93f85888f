#pragma once
// Scroll views: content size, offset, insets, paging, zoom limits and the
// delegate's events. The user's drags and pinches come from the host or a test
// (drag, pinch); code moves the view with setContentOffset and setZoomScale.
// Subviews sit in content coordinates: the visible part starts at the offset.

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The subview that zooms; none (the default) means the view does not zoom.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) {}
};

class ScrollView : public View {
public:
    using View::View;
    std::string kind() const override { return "ScrollView"; }
    std::string describe() const override;
    Point boundsOrigin() const override { return contentOffset_; }

    std::weak_ptr<ScrollViewDelegate> delegate;
    Size contentSize;
    EdgeInsets contentInset;
    bool bounces = true;
    bool pagingEnabled = false;
    bool scrollEnabled = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    double minimumZoomScale = 1, maximumZoomScale = 1;

    const Point& contentOffset() const { return contentOffset_; }
    // Moves the content at once (an animated move ends at once too, and then
    // reports the end of its animation); the delegate hears didScroll.
    void setContentOffset(const Point& offset, bool animated = false);
    // The scale belongs to the zooming view (the platform reads it from that
    // view's transform): when the delegate names another zooming view than the
    // one last zoomed, zooming starts again from 1.
    double zoomScale() const { return zoomScale_; }
    // Zooms the delegate's zooming view to `scale`, held within the limits;
    // the content size follows the zoomed view. The delegate hears didZoom.
    void setZoomScale(double scale, bool animated = false);

    // The offsets the content can rest at: from minus the top-left insets to the
    // content size plus the insets less the bounds.
    Point minimumOffset() const;
    Point maximumOffset() const;

    // The user drags the content towards `offset` and lets go. The delegate
    // hears willBeginDragging, didScroll, didEndDragging and, as the content
    // settles, didEndDecelerating. A paging view settles on a whole page (the
    // bounds' size), at most one page from where the drag began; otherwise the
    // content settles where targetContentOffset puts it. Nothing happens while
    // scrolling is off. Returns whether the drag happened.
    bool drag(const Point& offset);
    // The user pinches by `factor` (2 doubles the zoom): willBeginZooming,
    // didZoom, didEndZooming with the scale held within the limits. False when
    // the view does not zoom.
    bool pinch(double factor);
    // The same pinch, until the zoom is `scale` (held within the limits).
    bool pinchTo(double scale);
    // The subview the delegate names for zooming; none when the view does not zoom.
    View* zoomingView();

    // Called after every change of the offset (a table lays out its rows here).
    std::function<void()> onScroll;

protected:
    // Where a drag that would end at `proposed` settles (no paging); subclasses
    // snap (a collection view's layout). The proposed offset by default.
    virtual Point targetContentOffset(const Point& proposed) const { return proposed; }
    // The offset changed; subclasses lay out what became visible.
    virtual void contentOffsetDidChange() {}
    std::shared_ptr<ScrollViewDelegate> lockedDelegate() const { return delegate.lock(); }

private:
    void moveOffset(const Point& offset);
    Point clampOffset(const Point& offset) const;
    // Starts the scale again at 1 when `zooming` is not the view zoomed last.
    void followZoomingView(View* zooming);
    Point contentOffset_;
    double zoomScale_ = 1;
    std::weak_ptr<View> zoomedView_;
    bool zoomedBefore_ = false;
};

}  // namespace platform::ui
