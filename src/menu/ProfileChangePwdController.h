#pragma once
// The change-password screen: the menu screen header in its reduced form and a
// form with the new password, its confirmation and Update. The entries are
// checked on the device; the page gets the new password ("updatePassword")
// and does the rest. The password is never logged nor shown in a record.

#include <memory>
#include <string>

#include "menu/MenuHeader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class MainViewController;

class ProfileChangePwdController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    ProfileChangePwdController();
    std::string className() const override { return "ProfileChangePwdController"; }

    // The main screen, whose page receives the new password.
    std::weak_ptr<MainViewController> webviewController;

    MenuHeader header{MenuHeaderOptions::forPasswordScreen()};
    std::shared_ptr<platform::ui::Label> changePwdHeading;
    std::shared_ptr<platform::ui::View> changePwdLineView;
    std::shared_ptr<platform::ui::TextField> pwdTextField, confirmTextField;
    std::shared_ptr<platform::ui::Button> savePwdSubmitBtn;

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    void backButtonClicked();
    // Checks the entries in order; the first failure is shown and its field
    // takes the focus. All good: the page gets the password, the fields empty.
    void updatePasswordClick();
    void messageAlert(const std::string& message);

    // How far the view moves up while a field is edited on a screen `height`
    // points high (0: it stays).
    static double keyboardShift(double height);

    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

private:
    void buildForm();
};

}  // namespace tovimar
