#pragma once
// The navigation stack: a navigation controller shows the top screen of its
// stack under a navigation bar whose title and bar buttons come from that
// screen's navigation item. Pushing and popping change the top screen (with
// their appearance callbacks); the bar's back button pops.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

enum class BarButtonSystemItem { None, Done, Cancel, Edit, Save, Add, Refresh, Action, Trash };

// A button on a navigation bar (or a toolbar): a title, an image or a system
// item, and target-action.
class BarButtonItem {
public:
    BarButtonItem() = default;
    BarButtonItem(std::string title, std::function<void()> action, std::string actionName = "");
    BarButtonItem(BarButtonSystemItem item, std::function<void()> action, std::string actionName = "");
    std::string title;
    std::optional<Image> image;
    BarButtonSystemItem systemItem = BarButtonSystemItem::None;
    bool enabled = true;
    OptColor tintColor;
    std::string actionName;
    std::function<void()> action;
    // The text a user sees on it ("Refresh" for the system refresh item).
    std::string label() const;
    // The user taps it; false when it is disabled or has no action.
    bool tap();
};

class NavigationItem {
public:
    std::string title;
    std::shared_ptr<BarButtonItem> leftBarButtonItem;
    std::shared_ptr<BarButtonItem> rightBarButtonItem;
    bool hidesBackButton = false;
};

class NavigationBar : public View {
public:
    using View::View;
    std::string kind() const override { return "NavigationBar"; }
    std::string describe() const override;
    OptColor barTintColor;
    bool translucent = true;
    // What the bar shows, set by its navigation controller.
    std::string title;
    std::string backTitle;  // empty: no back button
    std::shared_ptr<BarButtonItem> left, right;
};

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool animated) {}
    virtual void didShowViewController(NavigationController&, ViewController&, bool animated) {}
};

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    void loadView() override;
    void viewWillAppear(bool animated) override;

    std::weak_ptr<NavigationControllerDelegate> delegate;
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top screen, or the screen it presents.
    ViewController* visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // Pops the top screen (never the root); returns it.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The user taps the bar's back button: the top screen is popped.
    bool tapBack();

private:
    // Shows the top screen's view under the bar and fills the bar from its item.
    void showTop(ViewController* leaving, bool animated);
    void updateBar();
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
};

}  // namespace platform::ui
