/*
 * Keeps the shown pages as child controllers whose views fill its own view, and swaps them in
 * setViewControllers with the appearance calls in the platform's order. A turn, from a swipe or a
 * direct call, asks the data source for the neighbour, shows it through setViewControllers and
 * tells the delegate. An animated change adds a push or page-curl transition to the view's layer.
 */
#include "platform/ui/PageViewController.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Transition.h"

namespace platform::ui {

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

void PageViewController::loadView() {
    ViewController::loadView();
    // The platform's own turning gestures on the page view.
    bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
    // The swipe handlers hold the controller weakly, so the recognizers its view owns do not keep
    // it alive; a handler that fires after it is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto addSwipe = [&](unsigned direction, const char* name, bool forward) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->direction = direction;
        swipe->addTarget(name, [weak, forward](GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<PageViewController>(weak.lock()))
                forward ? self->turnForward() : self->turnBackward();
        });
        view()->addGestureRecognizer(swipe);
    };
    addSwipe(horizontal ? swipe_direction::Left : swipe_direction::Up, "turnForward", true);
    addSwipe(horizontal ? swipe_direction::Right : swipe_direction::Down, "turnBackward", false);
    // Pages set before the view existed were only made children (setViewControllers skips their
    // views then), so their views are placed here, filling the bounds.
    for (auto& p : pages_) {
        auto v = p->view();
        v->setFrame(view()->bounds());
        view()->addSubview(v);
    }
}

void PageViewController::recordTurn(PageViewControllerNavigationDirection direction) {
    if (!isViewLoaded()) return;
    Transition t;
    bool forward = direction == PageViewControllerNavigationDirection::Forward;
    bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
    // Page curl ignores the direction for its side; scroll pushes from the side the turn comes
    // from, so vertical and reverse gives push fromTop.
    if (style_ == PageViewControllerTransitionStyle::PageCurl) {
        t.type = forward ? "pageCurl" : "pageUnCurl";
        t.subtype = horizontal ? "fromRight" : "fromBottom";
    } else {
        t.type = "push";
        t.subtype = horizontal ? (forward ? "fromRight" : "fromLeft") : (forward ? "fromBottom" : "fromTop");
    }
    t.duration = 0.5;
    view()->layer().addAnimation(t, "pageTurn");
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    // Holds a strong reference for the whole call, so a page's appearance callback that drops the
    // last outside reference does not end the controller mid-swap.
    auto keep = weak_from_this().lock();
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    auto old = std::move(pages_);
    // A moved-from vector is valid but not surely empty, so it is cleared before the new pages go
    // in; null entries are dropped.
    pages_.clear();
    for (auto& p : pages)
        if (p) pages_.push_back(p);
    auto contains = [](const std::vector<std::shared_ptr<ViewController>>& list,
                       const std::shared_ptr<ViewController>& p) {
        for (const auto& q : list)
            if (q == p) return true;
        return false;
    };
    std::vector<std::shared_ptr<ViewController>> leaving, arriving;
    for (auto& p : old)
        if (!contains(pages_, p)) leaving.push_back(p);
    for (auto& p : pages_)
        if (p->parentViewController() != this) arriving.push_back(p);
    // Appearance calls go out only while this controller is appearing or has appeared and its view
    // exists; otherwise pages are only re-parented.
    bool shown = onScreen && isViewLoaded();
    // As the platform orders it: every page hears "will", the views swap, every page hears "did".
    for (auto& p : leaving)
        if (shown) p->notifyAppearance(false, false, animated);
    for (auto& p : arriving)
        if (shown) p->notifyAppearance(true, false, animated);
    for (auto& p : leaving) {
        if (auto* v = p->viewIfLoaded()) v->removeFromSuperview();
    }
    for (auto& p : arriving) {
        addChildViewController(p);
        if (!isViewLoaded()) continue;
        auto v = p->view();
        v->setFrame(view()->bounds());
        view()->addSubview(v);
    }
    for (auto& p : leaving) {
        if (shown) p->notifyAppearance(false, true, animated);
        p->removeFromParentViewController();
    }
    for (auto& p : arriving)
        if (shown) p->notifyAppearance(true, true, animated);
    if (animated) recordTurn(direction);
    if (completion) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The completion is posted to the main run loop, not called now, always with true, and
        // skipped if the controller is gone by then.
        RunLoop::main().post([weak, completion] {
            if (weak.lock()) completion(true);
        });
    }
}

bool PageViewController::turn(PageViewControllerNavigationDirection direction, bool completes) {
    auto source = dataSource.lock();
    // A turn needs a current page and a data source, and is refused while the view ignores
    // touches.
    if (pages_.empty() || !source) return false;
    if (isViewLoaded() && !view()->receivesTouches()) return false;
    auto keep = weak_from_this().lock();
    bool forward = direction == PageViewControllerNavigationDirection::Forward;
    // With two pages shown, forward turns from the last one and back from the first.
    auto current = forward ? pages_.back() : pages_.front();
    auto next = forward ? source->viewControllerAfter(*this, *current) : source->viewControllerBefore(*this, *current);
    if (!next) return false;
    // Copied before setViewControllers replaces the pages, so the delegate hears what was shown
    // before the turn.
    auto previous = pages_;
    // A turn the user lets fall back (completes false) still asks the data source, but keeps the
    // page and returns false.
    if (completes) setViewControllers({next}, direction, true);
    if (auto d = delegate.lock()) d->didFinishAnimating(*this, true, previous, completes);
    return completes;
}

bool PageViewController::turnForward(bool completes) {
    return turn(PageViewControllerNavigationDirection::Forward, completes);
}

bool PageViewController::turnBackward(bool completes) {
    return turn(PageViewControllerNavigationDirection::Reverse, completes);
}

void PageViewController::willRotateToInterfaceOrientation(Orientation to, double) {
    // Without a delegate the spine stays where it was.
    if (auto d = delegate.lock()) spine_ = d->spineLocationForInterfaceOrientation(*this, to);
}

}  // namespace platform::ui
