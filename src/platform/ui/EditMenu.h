#pragma once
// The shared edit menu (copy, paste and the like) over the text the user is
// working on. The app can only ask for it to be shown or hidden; what it offers
// is the system's. Showing and hiding are recorded as "menu" events.

namespace platform::ui {

class EditMenu {
public:
    // The current environment's menu.
    static EditMenu& shared();

    bool isMenuVisible() const { return visible_; }
    void setMenuVisible(bool visible, bool animated);

private:
    bool visible_ = false;
};

}  // namespace platform::ui
