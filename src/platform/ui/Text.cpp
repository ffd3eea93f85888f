#include "platform/ui/Text.h"

#include "platform/ui/Describe.h"
#include "platform/ui/Controls.h"

namespace platform::ui {

// ---- Label --------------------------------------------------------------------

std::string Label::describe() const { return describeWith(quoteText(text)); }

// ---- TextField ----------------------------------------------------------------

std::string TextField::describe() const {
    std::string state;
    if (!text.empty())
        state = secureTextEntry ? quoteText(secureDots(text)) : quoteText(text);
    else if (!placeholder.empty())
        state = "placeholder=" + quoteText(placeholder);
    else
        state = quoteText("");
    if (secureTextEntry) state += " secure";
    if (!enabled()) state += " disabled";
    return describeWith(state);
}

void TextField::type(const std::string& newText) {
    if (!enabled()) return;
    becomeFirstResponder();
    if (shouldChange && !shouldChange(newText)) return;
    text = newText;
    sendActions(ControlEvent::EditingChanged);
}

void TextField::pressReturn() {
    if (shouldReturn && !shouldReturn()) return;
    std::shared_ptr<View> keep = weak_from_this().lock();
    sendActions(ControlEvent::EditingDidEndOnExit);
    resignFirstResponder();
}

// ---- TextView -----------------------------------------------------------------

std::string TextView::describe() const { return describeWith(quoteText(text) + (editable ? "" : " read-only")); }

}  // namespace platform::ui
