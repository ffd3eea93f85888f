#pragma once
// The edit menu (copy, paste, ...) that floats over the text the user touches.
// An app can only ask for it to be shown or hidden; here that wish is kept and
// recorded ("editmenu shown" / "editmenu hidden"), one menu per environment.

namespace platform::ui {

class EditMenu {
public:
    static EditMenu& shared();
    bool menuVisible() const { return visible_; }
    // Shows or hides the menu; recorded only when the visibility changes.
    void setMenuVisible(bool visible, bool animated = false);

private:
    bool visible_ = false;
};

}  // namespace platform::ui
