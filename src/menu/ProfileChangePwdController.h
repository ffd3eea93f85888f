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
#include "platform/ui/WebView.h"

namespace tovimar {

class ProfileChangePwdController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    // What the account menu gives the screen.
    struct Launch {
        // The main screen's page, which receives the new password.
        std::weak_ptr<platform::ui::WebView> page;
    };

    explicit ProfileChangePwdController(Launch launch);
    std::string className() const override { return "ProfileChangePwdController"; }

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

    // ---- the form, for the tests ----
    const std::shared_ptr<platform::ui::TextField>& pwdTextField() const { return pwdTextField_; }
    const std::shared_ptr<platform::ui::TextField>& confirmTextField() const { return confirmTextField_; }
    const std::shared_ptr<platform::ui::Button>& savePwdSubmitBtn() const { return savePwdSubmitBtn_; }

private:
    void buildForm();

    Launch launch_;
    MenuHeader header{MenuHeaderOptions::forPasswordScreen()};
    std::shared_ptr<platform::ui::Label> changePwdHeading;
    std::shared_ptr<platform::ui::View> changePwdLineView;
    std::shared_ptr<platform::ui::TextField> pwdTextField_, confirmTextField_;
    std::shared_ptr<platform::ui::Button> savePwdSubmitBtn_;
};

}  // namespace tovimar
