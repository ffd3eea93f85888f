#pragma once
// Alert views and action sheets. Showing one puts it on the application's
// stack of visible alerts (and records it); a user's tap or a dismissal from
// code takes it off and tells the delegate.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace platform::ui {

class AlertView;
class ActionSheet;
class MenuPresentation;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) {}
    virtual void alertViewCancel(AlertView& alert) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    // `cancelButton` (may be empty) comes first, then `otherButtons`, as indexes 0, 1...
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButton, std::vector<std::string> otherButtons = {});
    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButton,
                                           std::vector<std::string> otherButtons = {});

    std::string title;
    std::string message;
    int tag = 0;
    std::weak_ptr<AlertViewDelegate> delegate;
    // Called with the button index after the delegate's click callback (for alerts
    // whose owner is not a delegate object).
    std::function<void(int)> onClick;

    AlertViewStyle style() const { return style_; }
    void setStyle(AlertViewStyle s);
    // The text fields of the input styles (login: 0 login, 1 password).
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    int addButtonWithTitle(const std::string& title);
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    std::string buttonTitleAtIndex(int index) const;

    void show();
    bool visible() const { return visible_; }
    // Whether the alert is on screen waiting for the user: from a tap on one of
    // its buttons (or a dismissal from code) on, it no longer is.
    bool awaitsAnswer() const { return visible_ && !answered_; }
    // Dismissal from code: the delegate hears willDismiss and didDismiss, not a click.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // A user's tap on button `index`: click, then willDismiss and didDismiss.
    bool tapButton(int index);
    bool tapButton(const std::string& title);
    // One line for transcripts, every text quoted: "Title" | "Message" | ["OK"].
    std::string describe() const;

private:
    void finish(int index, bool clicked);
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    bool visible_ = false;
    bool answered_ = false;
};

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) {}
};

class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButton,
                std::string destructiveButton, std::vector<std::string> otherButtons = {});
    static std::shared_ptr<ActionSheet> make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                             std::string cancelButton, std::string destructiveButton,
                                             std::vector<std::string> otherButtons = {});

    std::string title;
    int tag = 0;
    std::weak_ptr<ActionSheetDelegate> delegate;
    std::function<void(int)> onClick;

    // Buttons in order: destructive (when given), others, then cancel (when given).
    int addButtonWithTitle(const std::string& title);
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    std::string buttonTitleAtIndex(int index) const;

    // Shows the sheet over the screen that `view` belongs to (a window's root
    // screen for a window). From system 8.0 on, that screen presents the sheet
    // as it presents a screen: refused while it presents something else or is
    // not in the window, and it presents nothing else until the sheet has
    // gone (so a screen is presented from the delegate's didDismiss, not from
    // its click).
    void showInView(View* view);
    bool visible() const { return visible_; }
    void dismissWithClickedButtonIndex(int index, bool animated);
    bool tapButton(int index);
    bool tapButton(const std::string& title);
    // One line for transcripts, every text quoted: "Title" | ["Mail", "Cancel"].
    std::string describe() const;

private:
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    std::string pendingCancel_;
    bool visible_ = false;
    // The screen the sheet is presented as, while it is up.
    std::shared_ptr<MenuPresentation> presentation_;
};

}  // namespace platform::ui
