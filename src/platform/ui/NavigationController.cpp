/*
 * Implements bar button items, the navigation bar's dump text and the navigation controller's
 * stack of child screens. Each stack change edits stack_ and the child links, then calls showTop
 * with the former top screen. showTop swaps the views, sends appearance and delegate callbacks
 * and, through updateBar, copies the top screen's navigation item into the bar. Until the
 * controller's view is loaded, showTop does nothing, and loadView then shows whatever the stack
 * holds. tapBack pops only while the bar shows a back title.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Describe.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// The top screen's view starts this far down while the bar is shown.
constexpr double kBarHeight = 44;
}  // namespace

// ---- BarButtonItem ---------------------------------------------------------------

BarButtonItem::BarButtonItem(std::string t, std::function<void()> a, std::string name)
    : title(std::move(t)), actionName(std::move(name)), action(std::move(a)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, std::function<void()> a, std::string name)
    : systemItem(item), actionName(std::move(name)), action(std::move(a)) {}

// An explicit title wins, then the system item's name, then the image's name, else empty.
std::string BarButtonItem::label() const {
    if (!title.empty()) return title;
    switch (systemItem) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Add: return "Add";
        case BarButtonSystemItem::Refresh: return "Refresh";
        case BarButtonSystemItem::Action: return "Action";
        case BarButtonSystemItem::Trash: return "Trash";
        case BarButtonSystemItem::None: break;
    }
    return image ? image->name : "";
}

bool BarButtonItem::tap() {
    if (!enabled || !action) return false;
    // The copy keeps the callable and its captures alive while it runs, even if the action
    // reassigns this item's action member.
    auto run = action;  // the action may replace this item
    run();
    return true;
}

// ---- NavigationBar ---------------------------------------------------------------

std::string NavigationBar::describe() const {
    std::string state;
    if (!backTitle.empty()) state += "< " + quoteText(backTitle) + " ";
    state += quoteText(title);
    if (left) state += " left=" + quoteText(left->label());
    if (right) state += " right=" + quoteText(right->label());
    if (barTintColor) state += " bar-tint=" + barTintColor->toString();
    return describeWith(state);
}

// ---- NavigationController --------------------------------------------------------

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    // A null root leaves the stack empty.
    if (root) {
        addChildViewController(root);
        stack_.push_back(std::move(root));
    }
}

NavigationBar& NavigationController::navigationBar() {
    // Created lazily and as wide as the main screen; loadView then lets it stretch with the
    // controller's view.
    if (!bar_) bar_ = std::make_shared<NavigationBar>(Rect(0, 0, Screen::mainBounds().width(), kBarHeight));
    return *bar_;
}

void NavigationController::loadView() {
    ViewController::loadView();
    navigationBar();
    bar_->setAutoresizingMask(autoresizing::FlexibleWidth);
    view()->addSubview(bar_);
    // Shows whatever the stack gathered before the view existed, with no leaving screen.
    showTop(nullptr, false);
}

// Refills the bar each time the controller is about to appear.
void NavigationController::viewWillAppear(bool) { updateBar(); }

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    // When the top screen presents another, the screen its topmostViewController gives is
    // returned.
    if (top && top->presentedViewController()) return top->topmostViewController();
    return top;
}

void NavigationController::updateBar() {
    if (!bar_) return;
    ViewController* top = topViewController();
    bar_->setHidden(barHidden_);
    // The item's title wins over the screen's own title.
    bar_->title = top ? (top->navigationItem().title.empty() ? top->title : top->navigationItem().title) : "";
    bar_->left = top ? top->navigationItem().leftBarButtonItem : nullptr;
    bar_->right = top ? top->navigationItem().rightBarButtonItem : nullptr;
    bar_->backTitle.clear();
    // A back button appears only above a second screen whose item neither hides it nor sets a left
    // item. Its text is the lower screen's item title, else its title, else "Back". Example: Inbox
    // under Message gives back title Inbox.
    if (stack_.size() > 1 && top && !top->navigationItem().hidesBackButton && !bar_->left) {
        ViewController* below = stack_[stack_.size() - 2].get();
        bar_->backTitle = below->navigationItem().title.empty() ? (below->title.empty() ? "Back" : below->title)
                                                                : below->navigationItem().title;
    }
}

void NavigationController::showTop(ViewController* leaving, bool animated) {
    if (!isViewLoaded()) return;
    // Keeps this controller alive while callbacks that might release it run.
    auto keep = weak_from_this().lock();
    ViewController* top = topViewController();
    // Appearance callbacks go to screens only while this controller is appearing or has appeared.
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (top) {
        if (auto d = delegate.lock()) d->willShowViewController(*this, *top, animated);
    }
    // As the platform orders it: both screens hear "will", the views swap, both hear "did".
    bool leaves = leaving && leaving != top;
    bool arrives = top && top->view()->superview() != view().get();
    if (leaves && onScreen) leaving->notifyAppearance(false, false, animated);
    if (arrives && onScreen) top->notifyAppearance(true, false, animated);
    if (leaves)
        if (auto* v = leaving->viewIfLoaded()) v->removeFromSuperview();
    if (top) {
        auto v = top->view();
        // Example: bounds 320×480 with the bar shown give the top view frame (0, 44, 320, 436).
        double y = barHidden_ ? 0 : kBarHeight;
        Rect b = view()->bounds();
        v->setFrame(Rect(0, y, b.width(), b.height() - y));
        // Inserted below the bar so the bar stays in front.
        if (arrives) view()->insertSubviewBelow(v, bar_.get());
    }
    if (leaves && onScreen) leaving->notifyAppearance(false, true, animated);
    if (arrives && onScreen) top->notifyAppearance(true, true, animated);
    updateBar();
    if (top) {
        if (auto d = delegate.lock()) d->didShowViewController(*this, *top, animated);
    }
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    auto keep = weak_from_this().lock();
    std::shared_ptr<ViewController> oldTop = stack_.empty() ? nullptr : stack_.back();
    // Detaches all old children first and skips null entries. Passing the old top as leaving lets
    // a screen kept on top stay in place without callbacks.
    for (auto& c : stack_) c->removeFromParentViewController();
    stack_.clear();
    for (auto& c : controllers) {
        if (!c) continue;
        addChildViewController(c);
        stack_.push_back(c);
    }
    showTop(oldTop.get(), animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
    // Ignores null and a screen already a child of this controller, so no screen is stacked twice.
    if (!vc || vc->parentViewController() == this) return;
    std::shared_ptr<ViewController> oldTop = stack_.empty() ? nullptr : stack_.back();
    addChildViewController(vc);
    stack_.push_back(std::move(vc));
    showTop(oldTop.get(), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped: with fewer than two screens nothing changes and null is returned.
    if (stack_.size() < 2) return nullptr;
    auto leaving = stack_.back();
    stack_.pop_back();
    showTop(leaving.get(), animated);
    // Detached only after showTop, so it is still this controller's child while it hears of its
    // disappearance.
    leaving->removeFromParentViewController();
    return leaving;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    std::vector<std::shared_ptr<ViewController>> popped;
    if (stack_.size() < 2) return popped;
    auto leaving = stack_.back();
    // Returns everything above the root, bottom first. Only the old top is passed as leaving,
    // because the screens between had their views removed when they were covered.
    popped.assign(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    showTop(leaving.get(), animated);
    for (auto& c : popped) c->removeFromParentViewController();
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    // Re-runs showTop without a leaving screen so the top view's frame moves to the new y and the
    // bar's hidden flag updates.
    showTop(nullptr, animated);
}

bool NavigationController::tapBack() {
    // Refused when there is no bar, no back title, or the bar is hidden.
    if (!bar_ || bar_->backTitle.empty() || barHidden_) return false;
    return popViewControllerAnimated(true) != nullptr;
}

}  // namespace platform::ui
