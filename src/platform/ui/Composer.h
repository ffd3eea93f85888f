#pragma once
// The system's compose sheets (mail, tweet, Facebook post) share this base: a
// screen on which the user sends or cancels what the app prepared. Here the
// user is the host (`compose send|cancel|save|fail`) or a test; what would
// have been sent is recorded as an event when the sheet finishes.

#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

// How the user ends a compose sheet. Saving a draft and a failed send exist only for mail.
enum class ComposeAnswer { Send, Cancel, Save, Fail };

// Which accounts the device has set up (one per environment); a sheet whose
// account is missing cannot be shown. All are set up unless switched off.
class ComposeAccounts {
public:
    static ComposeAccounts& current();
    bool mail = true;
    bool twitter = true;
    bool facebook = true;
};

class ComposerViewController : public ViewController {
public:
    // The user's answer. False when the sheet has already finished or does not
    // take that answer.
    virtual bool finish(ComposeAnswer answer) = 0;
    bool finished() const { return finished_; }

    // The compose sheet the user sees: the topmost presented screen of the key
    // window, when it is one.
    static ComposerViewController* visibleComposer();

    // A plain sheet: the title, Cancel and Send buttons, and the prepared content,
    // shown again each time the sheet appears.
    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    virtual std::string sheetTitle() const = 0;
    virtual std::string sheetContent() const = 0;
    bool finished_ = false;

private:
    std::shared_ptr<TextView> contentView_;
};

}  // namespace platform::ui
