#pragma once
// Alert-style menus and sheets built from actions: a title, a message and
// actions in the order they were added, each with a style and a handler.
//
// An alert controller is a presented screen, as on the device: a screen
// presents one at a time, so presenting a menu from a screen that is already
// presenting (or whose view is not in the window) is refused. Its content is
// shown as an alert on the application's alert stack (so the host and tests see
// and tap it like any alert); a tap closes the menu first, then runs the
// action's handler, so a handler may present a screen of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

// The screen a menu is presented as (an alert controller, or an action sheet
// shown in a view). Its content is on the application's alert stack, so its own
// view is empty and not drawn; the presenter stays on screen, keeps deciding
// the orientation, and the presentation is not recorded as a screen of its own.
class MenuPresentation : public ViewController {
public:
    MenuPresentation();
    // A bare one stands for an action sheet; alert controllers name themselves.
    std::string className() const override { return "ActionSheet"; }
    void loadView() override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    bool recordsPresentation() const override { return false; }
    // The menu's content leaves the screen with it when the presentation is
    // taken away from under it (its presenter dismissed, say).
    void viewWillDisappear(bool animated) override;
    std::function<void()> onTakenAway;
};

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
};

class AlertController : public MenuPresentation {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> make(std::string title, std::string message, AlertControllerStyle style);
    std::string className() const override { return "AlertController"; }

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }

    // `presenter` presents the menu (refused, as any presentation, when it is
    // already presenting or its view is not in the window).
    void present(ViewController& presenter, bool animated);
    // The alert the menu is shown as, while it is on screen.
    std::shared_ptr<AlertView> alertView() const { return alert_.lock(); }
    bool visible() const;

    // The alert goes up as the menu is presented.
    void viewWillAppear(bool animated) override;

private:
    std::string title_;
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    // The application's alert stack owns the alert; the alert's tap handler owns
    // this menu, so nothing keeps the pair alive once the alert is gone.
    std::weak_ptr<AlertView> alert_;
};

}  // namespace platform::ui
