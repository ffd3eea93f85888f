/*
 * Builds and slides the account drop-down. addslideMenu makes the white menu at builtFrame, above
 * the top edge, with two picture-and-button entries split by a line. toggle animates the menu
 * between shownFrame and hiddenFrame and flips isVisible_. Frames differ for tablet and phone, and
 * the phone's shown and hidden frames sit flush with the main screen's right edge. toggle and
 * remove do nothing until addslideMenu has made the menu.
 */
#include "menu/AccountMenu.h"

#include "common/ArabicFrame.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

bool tablet() { return platform::Device::current().isPad(); }

std::shared_ptr<Button> entry(const std::string& title, const Rect& frame, const std::string& action,
                              std::function<void()> run) {
    auto button = Button::withType(ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(platform::localized(title));
    button->setTitleColor(Color::black());
    button->setBackgroundColor(Color::clear());
    if (tablet()) button->titleFont = Font::named("Candara", 25);
    // An entry given an empty function does nothing when tapped.
    button->addTarget(action, [run] {
        if (run) run();
    });
    button->setHighlighted(true);
    return button;
}

std::shared_ptr<ImageView> picture(const std::string& name, const Rect& frame) {
    auto view = std::make_shared<ImageView>(Image::named(name));
    view->setFrame(frame);
    return view;
}

}  // namespace

// On a phone the built frame uses a fixed x of 199, whereas the later frames follow the screen
// width. On a 375-wide screen the shown frame is at x 255, y 44, and the hidden one at y -80, its
// own height, so its bottom meets the top edge.
Rect AccountMenu::builtFrame() { return tablet() ? Rect(591, -110, 176, 110) : Rect(199, -80, 120, 80); }

Rect AccountMenu::shownFrame() {
    return tablet() ? Rect(591, 52, 176, 110) : Rect(Screen::mainBounds().width() - 120, 44, 120, 80);
}

Rect AccountMenu::hiddenFrame() {
    return tablet() ? Rect(591, -110, 176, 110) : Rect(Screen::mainBounds().width() - 120, -80, 120, 80);
}

std::vector<std::shared_ptr<View>> AccountMenu::addslideMenu(View& root, std::function<void()> profileButtonClick,
                                                             std::function<void()> logoutButtonClick) {
    bool pad = tablet();
    isVisible_ = false;
    isAccountVisible = true;
    menu_ = std::make_shared<View>(builtFrame());
    menu_->setBackgroundColor(Color::white());
    menu_->layer().cornerRadius = 5;
    menu_->setClipsToBounds(true);
    lineView = std::make_shared<View>(pad ? Rect(0, 70, 176, 0.5) : Rect(0, 40, 120, 2));
    lineView->setBackgroundColor(Color::black());
    profileImg = picture("profile.png", pad ? Rect(14, 8, 40, 40) : Rect(9, 5, 30, 30));
    logoutImg = picture("logout.png", pad ? Rect(14, 62, 40, 40) : Rect(9, 45, 30, 30));
    profileButton_ = entry("Change Password", pad ? Rect(62, 15, 100, 30) : Rect(42, 6, 79, 30), "profileButtonClick",
                           std::move(profileButtonClick));
    logoutButton_ = entry("Logout", pad ? Rect(62, 65, 100, 30) : Rect(42, 46, 69, 30), "logoutButtonClick",
                          std::move(logoutButtonClick));
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{profileImg, profileButton_, lineView, logoutImg, logoutButton_})
        menu_->addSubview(v);
    root.addSubview(menu_);
    // The menu goes above every view root gained earlier, so the title bar cannot cover it.
    root.bringSubviewToFront(menu_.get());
    ArabicFrame::mirrorInSuperview(*menu_);
    // The order is the two entries, their two pictures, then the menu; the line view is not
    // returned.
    return {profileButton_, logoutButton_, profileImg, logoutImg, menu_};
}

void AccountMenu::remove() {
    if (menu_) menu_->removeFromSuperview();
}

void AccountMenu::toggle() {
    if (!menu_) return;
    // isVisible_ turns true before the slide-down animation is started and false only after the
    // slide-up one is started.
    bool down = !isVisible_;
    if (down) isVisible_ = true;
    animate(0.5, [this, down] { menu_->setFrame(down ? shownFrame() : hiddenFrame()); });
    if (!down) isVisible_ = false;
    // Mirroring runs after the new frame is requested, so right-to-left layout flips the frame
    // this toggle chose.
    ArabicFrame::mirrorInSuperview(*menu_);
}

}  // namespace tovimar
