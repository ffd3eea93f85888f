#pragma once
// Alert-style menus and sheets built from actions: a title, a message and
// actions in the order they were added, each with a style and a handler. The
// menu is shown over a screen as an alert (so the host and tests see and tap it
// like any alert); a tap closes the menu first, then runs the action's handler,
// so a handler may present a screen of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"

namespace platform::ui {

class ViewController;

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
};

class AlertController : public std::enable_shared_from_this<AlertController> {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> make(std::string title, std::string message, AlertControllerStyle style);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }

    // Shows the menu over `presenter`'s screen. Presenting twice is ignored.
    void present(ViewController& presenter, bool animated);
    // The alert the menu is shown as, while it is on screen.
    std::shared_ptr<AlertView> alertView() const { return alert_.lock(); }
    bool visible() const;

private:
    std::string title_;
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    // The application's alert stack owns the alert; the alert's tap handler owns
    // this menu, so nothing keeps the pair alive once the alert is gone.
    std::weak_ptr<AlertView> alert_;
    bool presented_ = false;
};

}  // namespace platform::ui
