/*
 * Turns the user's actions on a search bar (typing, the search key, Cancel) into delegate calls,
 * and answers the editing hooks inherited from View. Each user action holds a strong reference to
 * the bar while the delegate runs.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Describe.h"

namespace platform::ui {

std::string SearchBar::describe() const {
    std::string state =
        text.empty() && !placeholder.empty() ? "placeholder=" + quoteText(placeholder) : quoteText(text);
    if (barTintColor) state += " bar-tint=" + barTintColor->toString();
    if (showsCancel_) state += " cancel";
    if (isFirstResponder()) state += " editing";
    return describeWith(state);
}

void SearchBar::type(const std::string& newText) {
    auto keep = weak_from_this().lock();
    // Outside a window the text changes without taking the focus; in a window, a refused focus
    // leaves the text as it was and the delegate hears nothing.
    if (window() && !becomeFirstResponder()) return;
    text = newText;
    if (auto d = delegate.lock()) d->textDidChange(*this, text);
}

bool SearchBar::pressSearch() {
    if (!isFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate.lock()) d->searchBarSearchButtonClicked(*this);
    return true;
}

bool SearchBar::tapCancel() {
    if (!showsCancel_ || !receivesTouches()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate.lock()) d->searchBarCancelButtonClicked(*this);
    return true;
}

bool SearchBar::shouldBeginEditing() {
    auto d = delegate.lock();
    // With no delegate, editing may begin.
    return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::didBeginEditing() {
    if (auto d = delegate.lock()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::didEndEditing() {
    if (auto d = delegate.lock()) d->searchBarTextDidEndEditing(*this);
}

}  // namespace platform::ui
