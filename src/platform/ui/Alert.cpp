/*
 * Implements two modal button lists, AlertView and ActionSheet, that register with Application
 * while visible and record a line describing themselves when shown. An alert puts its cancel
 * button at index 0 when one is given. A tap runs the delegate's click callback, then onClick,
 * then will-dismiss and did-dismiss, checking visibility between steps so a handler that dismissed
 * the alert ends the sequence. An action sheet puts a destructive button first and holds its
 * cancel button aside until shown, so buttons added earlier come before it. On system 8 and later
 * it shows through a MenuPresentation whose removal dismisses it with index -1.
 */
#include "platform/ui/Alert.h"

#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/services/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Text.h"

namespace platform::ui {

namespace {

// Titles are quoted: a title that holds " | " or "]" cannot pass for the
// alert's own punctuation, nor a line break for a line of its own.
std::string buttonList(const std::vector<std::string>& buttons) {
    // An empty list gives "[]"; otherwise the quoted titles are joined by ", ".
    std::string out = "[";
    for (std::size_t i = 0; i < buttons.size(); ++i) out += (i ? ", " : "") + quoteText(buttons[i]);
    return out + "]";
}

}  // namespace

// ---- AlertView ----------------------------------------------------------------

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButton, std::vector<std::string> otherButtons)
    : title(std::move(title)), message(std::move(message)), delegate(std::move(delegate)) {
    // An empty cancel title means no cancel button, and cancelIndex_ keeps its default.
    if (!cancelButton.empty()) {
        cancelIndex_ = 0;
        buttons_.push_back(std::move(cancelButton));
    }
    for (auto& b : otherButtons) buttons_.push_back(std::move(b));
}

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButton,
                                           std::vector<std::string> otherButtons) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButton), std::move(otherButtons));
}

// Changing the style discards the previous fields and any text typed in them;
// LoginAndPasswordInput gives a plain login field at 0 and a secure password field at 1.
void AlertView::setStyle(AlertViewStyle s) {
    style_ = s;
    fields_.clear();
    auto field = [](bool secure, const std::string& placeholder) {
        auto f = std::make_shared<TextField>(Rect(0, 0, 260, 29));
        f->secureTextEntry = secure;
        f->placeholder = placeholder;
        return f;
    };
    switch (s) {
        case AlertViewStyle::Default: break;
        case AlertViewStyle::SecureTextInput: fields_.push_back(field(true, "")); break;
        case AlertViewStyle::PlainTextInput: fields_.push_back(field(false, "")); break;
        case AlertViewStyle::LoginAndPasswordInput:
            fields_.push_back(field(false, "Login"));
            fields_.push_back(field(true, "Password"));
            break;
    }
}

// Null for an index with no field, e.g. 1 under PlainTextInput or any index under Default.
std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(fields_.size())) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

// With a cancel button at 0 and one other button, the next added title gets index 2.
int AlertView::addButtonWithTitle(const std::string& t) {
    buttons_.push_back(t);
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[static_cast<std::size_t>(index)];
}

// Showing an already visible alert is ignored. answered_ is cleared so a re-shown alert counts as
// unanswered. An alert not owned by a shared_ptr is recorded but not handed to the application.
void AlertView::show() {
    if (visible_) return;
    visible_ = true;
    answered_ = false;
    if (auto self = weak_from_this().lock()) Application::shared().alertShown(self);
    platform::record("alert", describe());
}

// The delegate and handlers run before the visibility change, so they still see the alert as
// visible.
void AlertView::finish(int index, bool clicked) {
    // The application's stack may hold the last reference to this alert.
    auto self = weak_from_this().lock();
    answered_ = true;
    if (clicked) {
        if (auto d = delegate.lock()) d->alertViewClickedButtonAtIndex(*this, index);
        if (onClick) {
            // Runs a copy, so the handler may replace or clear onClick without destroying the
            // callable mid-call.
            auto handler = onClick;  // the handler may replace onClick
            handler(index);
        }
        // A click handler that dismissed the alert has already run the dismissal steps through
        // dismissWithClickedButtonIndex; returning here keeps them from running twice.
        if (!visible_) return;  // dismissed from inside the click handlers
    }
    if (auto d = delegate.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Will-dismiss may itself dismiss the alert; then did-dismiss has already been sent.
    if (!visible_) return;
    visible_ = false;
    Application::shared().alertHidden(this);
    if (auto d = delegate.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

// A dismissal sends no click callbacks, only will-dismiss and did-dismiss, with the given index.
void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!visible_) return;
    finish(index, false);
}

// False, with no callbacks, for a hidden alert or an index outside the buttons.
bool AlertView::tapButton(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    finish(index, true);
    return true;
}

// Matches the first button with this title only; duplicates after it can be reached only by index.
bool AlertView::tapButton(const std::string& t) {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (buttons_[static_cast<std::size_t>(i)] == t) return tapButton(i);
    return false;
}

// Secure fields show the dots secureDots gives, never the typed text.
std::string AlertView::describe() const {
    std::string line = quoteText(title) + " | " + quoteText(message) + " | " + buttonList(buttons_);
    if (!fields_.empty()) {
        line += " | fields";
        for (const auto& f : fields_)
            line += " " + (f->secureTextEntry ? quoteText(secureDots(f->text)) : quoteText(f->text));
    }
    return line;
}

// ---- ActionSheet --------------------------------------------------------------

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButton,
                         std::string destructiveButton, std::vector<std::string> otherButtons)
    : title(std::move(title)), delegate(std::move(delegate)) {
    // The destructive button, when given, is always index 0, and the other buttons follow it.
    if (!destructiveButton.empty()) {
        destructiveIndex_ = 0;
        buttons_.push_back(std::move(destructiveButton));
    }
    for (auto& b : otherButtons) buttons_.push_back(std::move(b));
    // The cancel button goes last, after any button added before the sheet shows;
    // its index follows the buttons added until then.
    if (!cancelButton.empty()) {
        // Example: destructive "Delete", other "Copy", cancel "Cancel" gives cancelIndex_ 2;
        // adding "Move" takes 2 and moves the cancel to 3.
        pendingCancel_ = std::move(cancelButton);
        cancelIndex_ = static_cast<int>(buttons_.size());
    }
}

std::shared_ptr<ActionSheet> ActionSheet::make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::string cancelButton, std::string destructiveButton,
                                               std::vector<std::string> otherButtons) {
    return std::make_shared<ActionSheet>(std::move(title), std::move(delegate), std::move(cancelButton),
                                         std::move(destructiveButton), std::move(otherButtons));
}

int ActionSheet::addButtonWithTitle(const std::string& t) {
    buttons_.push_back(t);
    // Keeps cancelIndex_ at the index the held-aside cancel will take when it is appended at show
    // time.
    if (!pendingCancel_.empty()) cancelIndex_ = static_cast<int>(buttons_.size());
    return static_cast<int>(buttons_.size()) - 1;
}

// Before showing, the cancel index lies past buttons_ and is answered from the held-aside title.
std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) return buttons_[static_cast<std::size_t>(index)];
    if (!pendingCancel_.empty() && index == cancelIndex_) return pendingCancel_;
    return "";
}

void ActionSheet::showInView(View* view) {
    if (visible_) return;
    // On system 8 and later, a sheet needs a presenter in a window; without one it is refused,
    // logged and recorded, and stays hidden. If the presentation itself is refused, the sheet also
    // stays hidden.
    if (Device::current().systemVersionNumber() >= 8.0) {
        ViewController* presenter = presentingScreenForView(view);
        if (!presenter) {
            debugLog("Warning: an action sheet shown in a view that is in no window does not come up");
            platform::record("refused", "present ActionSheet in a view that is in no window");
            return;
        }
        auto presentation = std::make_shared<MenuPresentation>();
        presenter->presentViewController(presentation, true);
        if (!presentation->presentingViewController()) return;  // refused, and said so
        presentation_ = presentation;
        std::weak_ptr<ActionSheet> weak = weak_from_this();
        // When the presentation is taken away some other way, the sheet dismisses with index -1
        // and no click.
        presentation->onTakenAway = [weak] {
            if (auto self = weak.lock()) self->dismissWithClickedButtonIndex(-1, true);
        };
    }
    // The cancel button is appended at show time on every system version, so it always comes after
    // every added button.
    if (!pendingCancel_.empty()) {
        cancelIndex_ = static_cast<int>(buttons_.size());
        buttons_.push_back(std::move(pendingCancel_));
        pendingCancel_.clear();
    }
    visible_ = true;
    if (auto self = weak_from_this().lock()) Application::shared().actionSheetShown(self);
    platform::record("actionsheet", describe());
}

// self holds the sheet during the delegate call. The presentation is moved out and onTakenAway
// cleared first, so dismissing it does not call back into this method. It is dismissed only if
// still presented and not already being dismissed.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!visible_) return;
    auto self = weak_from_this().lock();
    visible_ = false;
    if (auto presentation = std::move(presentation_)) {
        presentation->onTakenAway = nullptr;
        if (presentation->presentingViewController() && !presentation->isBeingDismissed())
            presentation->dismissViewController(animated);
    }
    Application::shared().actionSheetHidden(this);
    if (auto d = delegate.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

// The click goes to the delegate, then to a copy of onClick, then the sheet dismisses with the
// same index. If a handler already dismissed it, that final dismissal does nothing, since visible_
// is false.
bool ActionSheet::tapButton(int index) {
    if (!visible_ || index < 0 || index >= static_cast<int>(buttons_.size())) return false;
    auto self = weak_from_this().lock();
    if (auto d = delegate.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    if (onClick) {
        auto handler = onClick;
        handler(index);
    }
    dismissWithClickedButtonIndex(index, true);
    return true;
}

bool ActionSheet::tapButton(const std::string& t) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == t) return tapButton(static_cast<int>(i));
    return false;
}

std::string ActionSheet::describe() const {
    // The held-aside cancel is listed last, as it will appear, when the sheet is described before
    // showing.
    std::vector<std::string> all = buttons_;
    if (!pendingCancel_.empty()) all.push_back(pendingCancel_);
    return quoteText(title) + " | " + buttonList(all);
}

}  // namespace platform::ui
