#pragma once
// The search bar: a text entry with a Cancel button that can be shown and
// hidden, and a search key. Its delegate hears, in this order as the user
// works it: whether editing may begin, that it began, each change of the text,
// the search key, the Cancel button, and the end of editing when the bar gives
// up the focus. Setting the text from code tells the delegate nothing.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void textDidChange(SearchBar&, const std::string& searchText) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View {
public:
    using View::View;
    std::string kind() const override { return "SearchBar"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return true; }

    std::weak_ptr<SearchBarDelegate> delegate;
    std::string text;
    std::string placeholder;
    OptColor barTintColor;
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false) { showsCancel_ = shows; }

    // The user types: the bar takes the focus (when the delegate lets it begin),
    // the text becomes `newText` and the delegate hears textDidChange.
    void type(const std::string& newText);
    // The user taps the keyboard's search key (only while the bar has the focus).
    bool pressSearch();
    // The user taps Cancel (only while it is shown).
    bool tapCancel();

protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    void didEndEditing() override;

private:
    bool showsCancel_ = false;
};

}  // namespace platform::ui
