#pragma once
// The page-turning controller: shows one page (a child screen) at a time and
// turns to the page its data source gives before or after the current one,
// with a page-curl or scroll transition recorded on its view's layer. The
// user's turns come from the host or a test (turnForward, turnBackward, or a
// swipe on its view: left or up turns forward, right or down back, by its
// navigation orientation); a turn the user lets fall back asks for the
// neighbour but keeps the page.

#include <functional>
#include <memory>
#include <vector>

#include "platform/services/Device.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class PageViewController;

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };
enum class PageViewControllerSpineLocation { None, Min, Mid, Max };

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& current) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& current) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void didFinishAnimating(PageViewController&, bool finished,
                                    const std::vector<std::shared_ptr<ViewController>>& previous, bool completed) {}
    // Asked when the interface turns; the answer sets where pages turn around.
    virtual PageViewControllerSpineLocation spineLocationForInterfaceOrientation(PageViewController&, Orientation) {
        return PageViewControllerSpineLocation::Min;
    }
};

class PageViewController : public ViewController {
public:
    explicit PageViewController(
        PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::PageCurl,
        PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal);
    void loadView() override;
    void willRotateToInterfaceOrientation(Orientation to, double duration) override;

    PageViewControllerTransitionStyle transitionStyle() const { return style_; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    PageViewControllerSpineLocation spineLocation() const { return spine_; }
    std::weak_ptr<PageViewControllerDataSource> dataSource;
    std::weak_ptr<PageViewControllerDelegate> delegate;
    bool doubleSided = false;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    // Shows `pages` (one, or two when double-sided); an animated change records
    // the turn on the view's layer. The completion runs on the next turn.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                            PageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = {});

    // The user turns a page: the data source is asked for the neighbour; when
    // there is one and `completes`, it is shown. The delegate hears the end of
    // the turn. Returns whether a neighbour was shown.
    bool turnForward(bool completes = true);
    bool turnBackward(bool completes = true);

private:
    bool turn(PageViewControllerNavigationDirection direction, bool completes);
    void recordTurn(PageViewControllerNavigationDirection direction);
    PageViewControllerTransitionStyle style_;
    PageViewControllerNavigationOrientation orientation_;
    PageViewControllerSpineLocation spine_ = PageViewControllerSpineLocation::Min;
    std::vector<std::shared_ptr<ViewController>> pages_;
};

}  // namespace platform::ui
