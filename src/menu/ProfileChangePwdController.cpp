/*
 * Builds and runs the change-password screen. viewDidLoad builds the menu header first and then
 * the form, which reads the header's measurements, key colours and back button; the back action,
 * the Update target and the fields' delegate all reach the controller through weak references.
 * updatePasswordClick checks the two secure fields in a fixed order. When every check passes, it
 * hands the password to the launch page as an updatePassword script call and then empties the
 * fields. The text-field callbacks move the whole view up while a field is edited and back when
 * editing ends, by an amount chosen from header.SH.
 */
#include "menu/ProfileChangePwdController.h"

#include "common/ArabicFrame.h"
#include "common/Colors.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Localization.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

ProfileChangePwdController::ProfileChangePwdController(Launch launch) : launch_(std::move(launch)) {}

unsigned ProfileChangePwdController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void ProfileChangePwdController::viewDidLoad() {
    // The header action holds only a weak reference, so it does not keep the controller alive and
    // does nothing once the controller is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    MenuHeaderActions actions;
    actions.backButtonClicked = [weak] {
        if (auto self = weak.lock()) static_cast<ProfileChangePwdController&>(*self).backButtonClicked();
    };
    MenuHeaderTexts texts;
    // The app name comes from the standard user defaults; a missing value shows as empty text.
    texts.appName = platform::UserDefaults::standard().stringForKey("appName").value_or("");
    // The header is built before the form because buildForm reads header.SH, the header's keys and
    // options, and its back button.
    header.build(view(), texts, actions);
    buildForm();
}

void ProfileChangePwdController::buildForm() {
    auto root = view();
    // Values up to 736 take the phone layout with 20-point margins; anything larger takes the
    // 40-point layout with 688-wide fields.
    const bool phone = header.SH <= 736;
    // Phone frames are VW - 40 wide, which leaves 20 points on each side; for a root 375 wide that
    // is 335.
    const double VW = root->frame().width();
    const std::string font = "Candara";

    changePwdHeading = std::make_shared<Label>(phone ? Rect(20, 50, 200, 30) : Rect(40, 65, 300, 30));
    changePwdHeading->setIdentifier("changePwdHeading");
    changePwdHeading->font = Font::named(font, phone ? 20 : 30);
    changePwdHeading->text = localized("Change Password");
    changePwdHeading->textColor = Color::white();
    changePwdHeading->textAlignment = TextAlignment::Left;
    changePwdHeading->setBackgroundColor(Color::clear());

    changePwdLineView = std::make_shared<View>(phone ? Rect(20, 313, VW - 40, 0.2) : Rect(40, 572, 688, 0.5));
    changePwdLineView->setIdentifier("changePwdLineView");
    changePwdLineView->setBackgroundColor(Color::white());

    auto self = std::static_pointer_cast<ProfileChangePwdController>(shared_from_this());
    // This aliasing pointer shares the controller's ownership but points at its
    // text-field-delegate part; because it is weak, the fields do not keep the controller alive.
    std::weak_ptr<TextFieldDelegate> delegate = std::shared_ptr<TextFieldDelegate>(self, this);
    // Fields align right only when the localized "myFont" string equals this exact value, spaces
    // included; any other value aligns them left.
    const TextAlignment alignment =
        localized("myFont") == "ACS  Zomorrod" ? TextAlignment::Right : TextAlignment::Left;
    // The factory captures by reference and runs only inside buildForm, while phone, font,
    // delegate and alignment still exist.
    auto field = [&](const Rect& frame, const std::string& identifier, const std::string& placeholder) {
        auto f = std::make_shared<TextField>(frame);
        f->setIdentifier(identifier);
        f->font = Font::named(font, phone ? 17 : 25);
        f->backgroundImageName = "textfields.png";
        f->setBackgroundColor(Color::white());
        f->textColor = Color::black();
        f->secureTextEntry = true;
        f->delegate = delegate;
        f->placeholder = localized(placeholder);
        f->textAlignment = alignment;
        return f;
    };
    // Phone fields sit at y 92 and 134 and the button at 176, 42 points apart; the larger layout
    // uses 198, 271 and 344, 73 apart.
    pwdTextField_ = field(phone ? Rect(20, 92, VW - 40, 30) : Rect(40, 198, 688, 30), "pwdTextField", "Enter password");
    confirmTextField_ =
        field(phone ? Rect(20, 134, VW - 40, 30) : Rect(40, 271, 688, 30), "confirmTextField", "Confirm password");

    savePwdSubmitBtn_ = Button::withType(ButtonType::Custom);
    savePwdSubmitBtn_->setIdentifier("savePwdSubmitBtn");
    savePwdSubmitBtn_->setFrame(phone ? Rect(20, 176, 120, 30) : Rect(40, 344, 120, 30));
    // Both button colours are parsed from the header's hex strings, with header.options().form
    // passed along.
    savePwdSubmitBtn_->setBackgroundColor(
        colors::colorWithHexString(header.keys().primaryButtonBgColor, header.options().form));
    savePwdSubmitBtn_->setTitle(localized("Update"));
    savePwdSubmitBtn_->setTitleColor(colors::colorWithHexString(header.keys().buttonTextColor, header.options().form));
    savePwdSubmitBtn_->titleFont = Font::named(font, 14);
    std::weak_ptr<ViewController> weak = self;
    savePwdSubmitBtn_->addTarget("updatePasswordClick", [weak] {
        if (auto s = weak.lock()) static_cast<ProfileChangePwdController&>(*s).updatePasswordClick();
    });

    // Views are added in this order, so a later one is drawn above an earlier one wherever they
    // overlap.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             changePwdHeading, changePwdLineView, pwdTextField_, confirmTextField_, savePwdSubmitBtn_})
        root->addSubview(v);

    // Right-to-left apps: the back button, the Update button and the heading mirrored.
    if (header.pbackButton && header.pbackButton->superview())
        header.pbackButton->setFrame(
            ArabicFrame::setSupportArabic(header.pbackButton->frame(), header.pbackButton->superview()->frame()));
    // These are mirrored only after being added, each measured against the root view's frame; the
    // back button is handled only while it sits in a view.
    savePwdSubmitBtn_->setFrame(ArabicFrame::setSupportArabic(savePwdSubmitBtn_->frame(), root->frame()));
    changePwdHeading->setFrame(ArabicFrame::setSupportArabic(changePwdHeading->frame(), root->frame()));
}

void ProfileChangePwdController::backButtonClicked() { dismissViewController(true); }

void ProfileChangePwdController::messageAlert(const std::string& message) {
    // The alert has an empty title and a single localized Ok button.
    AlertView::make("", message, {}, localized("Ok"))->show();
}

void ProfileChangePwdController::updatePasswordClick() {
    struct Check {
        bool failed;
        const char* message;
        TextField* focus;
    };
    // These are references into the fields' text, so the script call below must be built before
    // the fields are cleared; clearing first would send an empty password.
    const std::string& password = pwdTextField_->text;
    const std::string& confirmation = confirmTextField_->text;
    // Every condition is evaluated here, but only the first failing one in list order is reported.
    // Example: "abc" in both fields passes both empty checks and fails the length check (3 < 7
    // UTF-16 units), so the password field gets the focus; "abcdefg" against "abcdefh" fails only
    // the last check and focuses the confirmation.
    const Check checks[] = {
        {password.empty(), "Please enter password", pwdTextField_.get()},
        {confirmation.empty(), "Please enter confirm password", confirmTextField_.get()},
        {platform::utf16Length(password) < 7, "Password length should be minimum 7 characters", pwdTextField_.get()},
        {password != confirmation, "Passwords do not match", confirmTextField_.get()},
    };
    for (const auto& check : checks) {
        if (!check.failed) continue;
        messageAlert(localized(check.message));
        check.focus->becomeFirstResponder();
        return;
    }
    // The password reaches the page as typed (escaped as script text) and is
    // masked in every record.
    if (auto page = launch_.page.lock())
        page->stringByEvaluatingJavaScriptFromString(pageCall("updatePassword('%@')", secret(password)));
    // The fields are emptied even when the page is gone and no call was made.
    pwdTextField_->text.clear();
    confirmTextField_->text.clear();
}

// Example: a height of 480 gives 200, 667 and 736 give 100, and 812 gives 0.
double ProfileChangePwdController::keyboardShift(double height) {
    if (height > 736) return 0;
    return height > 480 ? 100 : 200;
}

// Return only drops the focus; it never submits the form.
bool ProfileChangePwdController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

void ProfileChangePwdController::textFieldDidBeginEditing(TextField&) {
    const Rect screen = Screen::mainBounds();
    // The shift depends on header.SH, not on which field is edited, so moving between the two
    // fields keeps the same offset.
    const double shift = keyboardShift(header.SH);
    if (shift == 0) return;
    auto root = view();
    // The view keeps the main screen's size and moves up by the shift, so its top part leaves the
    // screen while a field is edited.
    animate(0.5, [&] { root->setFrame(Rect(0, -shift, screen.width(), screen.height())); });
}

void ProfileChangePwdController::textFieldDidEndEditing(TextField&) {
    const Rect screen = Screen::mainBounds();
    // This is the same zero check as on begin, so a layout that never moved is never reset.
    if (keyboardShift(header.SH) == 0) return;
    auto root = view();
    animate(0.5, [&] { root->setFrame(Rect(0, 0, screen.width(), screen.height())); });
}

}  // namespace tovimar
