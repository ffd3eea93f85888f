#pragma once
// The account menu of the update screen: a small white menu with Change
// Password and Logout that drops out of the title bar when the account button
// is pressed and slides back up at the next press of the button or an entry.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace tovimar {

class AccountMenu {
public:
    // Builds the menu (hidden above the screen, up) on `root`, its entries
    // calling `profileButtonClick` and `logoutButtonClick`, and mirrors it for
    // right-to-left layout. Gives back the views the header's right-to-left
    // pass mirrors again: the two entries, their two pictures, the menu.
    std::vector<std::shared_ptr<platform::ui::View>> addslideMenu(platform::ui::View& root,
                                                                  std::function<void()> profileButtonClick,
                                                                  std::function<void()> logoutButtonClick);
    // Slides the menu down when it is up and up when it is down (0.5 s), then
    // mirrors its frame for right-to-left layout.
    void toggle();
    // Takes the menu off the screen.
    void remove();

    // The menu's frames for the device's idiom and the main screen's width.
    static platform::ui::Rect builtFrame();
    static platform::ui::Rect shownFrame();
    static platform::ui::Rect hiddenFrame();

    // ---- what the menu shows, for the screen and the tests ----
    bool isVisible() const { return isVisible_; }  // the menu is down
    const std::shared_ptr<platform::ui::View>& menu() const { return menu_; }
    const std::shared_ptr<platform::ui::Button>& profileButton() const { return profileButton_; }
    const std::shared_ptr<platform::ui::Button>& logoutButton() const { return logoutButton_; }

private:
    bool isVisible_ = false;
    bool isAccountVisible = true;  // kept; nothing reads it
    std::shared_ptr<platform::ui::View> menu_, lineView;
    std::shared_ptr<platform::ui::ImageView> profileImg, logoutImg;
    std::shared_ptr<platform::ui::Button> profileButton_, logoutButton_;
};

}  // namespace tovimar
