/*
 * Builds the description strings for labels, text fields and text views, and drives a text field's
 * editing. Typing passes through the focus and the shouldChange hook before the text changes. The
 * field's delegate is asked whether editing may begin or end, and is told when it did. The return
 * key asks the delegate and then the hook before the field gives up the focus.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

// ---- Label --------------------------------------------------------------------

std::string Label::describe() const {
    return describeWith(quoteText(text) + " " + textStyle(textColor, font, textAlignment) +
                        " lines=" + std::to_string(numberOfLines));
}

// ---- TextField ----------------------------------------------------------------

std::string TextField::describe() const {
    std::string state;
    // A secure field shows dots in place of its text. An empty field shows its placeholder, or an
    // empty quote when it has none.
    if (!text.empty())
        state = secureTextEntry ? quoteText(secureDots(text)) : quoteText(text);
    else if (!placeholder.empty())
        state = "placeholder=" + quoteText(placeholder);
    else
        state = quoteText("");
    state += " " + textStyle(textColor, font, textAlignment);
    if (secureTextEntry) state += " secure";
    return describeWith(state);
}

void TextField::type(const std::string& newText) {
    if (!enabled()) return;
    // Off screen (no window) there is no keyboard focus, but code may still type.
    if (window() && !becomeFirstResponder()) return;
    // A refused change leaves the text as it was and sends no EditingChanged.
    if (shouldChange && !shouldChange(newText)) return;
    text = newText;
    sendActions(ControlEvent::EditingChanged);
}

bool TextField::shouldBeginEditing() {
    auto d = delegate.lock();
    // With no delegate, or an expired one, the answer is yes.
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing() {
    sendActions(ControlEvent::EditingDidBegin);
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
}

bool TextField::shouldEndEditing() {
    auto d = delegate.lock();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didEndEditing() {
    sendActions(ControlEvent::EditingDidEnd);
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
}

void TextField::pressReturn() {
    // If the delegate refuses, the hook is not asked and no event is sent.
    if (auto d = delegate.lock(); d && !d->textFieldShouldReturn(*this)) return;
    if (shouldReturn && !shouldReturn()) return;
    // This strong reference keeps the field alive while action targets run. A target that drops
    // the field's last owner then cannot destroy it before resignFirstResponder.
    std::shared_ptr<View> keep = weak_from_this().lock();
    sendActions(ControlEvent::EditingDidEndOnExit);
    resignFirstResponder();
}

// ---- TextView -----------------------------------------------------------------

std::string TextView::describe() const {
    // Only a non-editable view is marked read-only.
    return describeWith(quoteText(text) + " " + textStyle(textColor, font, textAlignment) +
                        (editable ? "" : " read-only"));
}

}  // namespace platform::ui
