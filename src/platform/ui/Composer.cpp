/*
 * Gives the compose-sheet base its per-environment account settings, a way to find the sheet on
 * screen, and its default layout. loadView builds a full-screen white view with a centred title
 * between Cancel and Send buttons, which both hand their answer to the subclass's finish, and a
 * read-only text view filled from sheetContent. viewWillAppear fills that text again, so content
 * changed after loading shows when the sheet appears.
 */
#include "platform/ui/Composer.h"

#include "platform/core/Environment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace platform::ui {

ComposeAccounts& ComposeAccounts::current() { return Environment::current().service<ComposeAccounts>(); }

ComposerViewController* ComposerViewController::visibleComposer() {
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    // The cast yields nullptr when the topmost screen is some other kind of controller.
    return dynamic_cast<ComposerViewController*>(window->rootViewController()->topmostViewController());
}

void ComposerViewController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::white());
    double w = root->bounds().width();
    // The title spans 88 to w-88, leaving 88 points on each side for the 80-wide buttons at 8 and
    // w-88; on a 320-wide screen the title is 144 wide.
    auto titleLabel = std::make_shared<Label>(Rect(88, 20, w - 176, 44));
    titleLabel->text = sheetTitle();
    titleLabel->textAlignment = TextAlignment::Center;
    root->addSubview(titleLabel);
    auto cancelButton = Button::withType(ButtonType::System);
    cancelButton->setFrame(Rect(8, 20, 80, 44));
    cancelButton->setTitle("Cancel");
    cancelButton->addTarget("cancel", [this] { finish(ComposeAnswer::Cancel); });
    root->addSubview(cancelButton);
    auto sendButton = Button::withType(ButtonType::System);
    sendButton->setFrame(Rect(w - 88, 20, 80, 44));
    sendButton->setTitle("Send");
    sendButton->addTarget("send", [this] { finish(ComposeAnswer::Send); });
    root->addSubview(sendButton);
    // Starts at y=72, just under the 20+44 bar plus an 8-point gap, and its height of h-80 leaves
    // 8 points at the bottom.
    contentView_ = std::make_shared<TextView>(Rect(8, 72, w - 16, root->bounds().height() - 80));
    contentView_->editable = false;
    contentView_->text = sheetContent();
    root->addSubview(contentView_);
    setView(root);
}

void ComposerViewController::viewWillAppear(bool) {
    if (contentView_) contentView_->text = sheetContent();
}

}  // namespace platform::ui
