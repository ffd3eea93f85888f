/*
 * Builds the share sheet, an alert with three branches and a Cancel, and runs the branch the user
 * picks with the picture and text copied when the sheet was made. Each of the three branch actions
 * holds the sheet only weakly, so a tap that arrives after the router state has let the sheet go
 * does nothing. The Facebook branch falls back from the native dialog to a status update. That
 * update first passes through performPublishAction, and its answer reaches showAlert. The
 * directory flag is set by shareDirectoryEntry's presented callback, and only the mail branch
 * reads and clears it.
 */
#include "router/ShareSheet.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TweetComposer.h"
#include "router/CommandContext.h"
#include "router/MailResultDelegate.h"
#include "router/RouterState.h"

namespace tovimar::router {

namespace {

using platform::localized;
using platform::ui::AlertView;

// Seconds before the timer in shareimageOnFacebook dismisses the pasteboard notice.
constexpr double kPasteNoticeSeconds = 4.0;
// The one permission that performPublishAction looks for in the session, and asks for when it is
// missing.
constexpr const char* kPublishPermission = "publish_actions";

// The title, message and button are all localization keys, unlike showAlert's error text, which is
// shown as it comes.
void showLocalizedAlert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::make(localized(title), localized(message), {}, localized(button))->show();
}

}  // namespace

std::shared_ptr<ShareSheet> ShareSheet::of(CommandContext& main) { return main.state().keep<ShareSheet>(main); }

void ShareSheet::socialShareimage(const Picture& picture, const std::string& text) { offer(picture, text, {}); }

void ShareSheet::offer(const Picture& picture, const std::string& text, const std::function<void()>& presented) {
    using platform::ui::AlertActionStyle;
    using Branch = void (ShareSheet::*)(const Picture&, const std::string&);
    // A weak pointer, so the alert's actions do not keep the sheet alive.
    std::weak_ptr<ShareSheet> self = weak_from_this();
    // run turns a member branch into an alert action. For example,
    // run(&ShareSheet::shareTextOnMail) gives a callable that calls shareTextOnMail(picture, text)
    // with the copies taken here, but only if the sheet still exists.
    auto run = [self, picture, text](Branch branch) {
        return [self, picture, text, branch] {
            if (auto sheet = self.lock()) ((*sheet).*branch)(picture, text);
        };
    };
    auto sheet = platform::ui::AlertController::make(localized("Share"), "", platform::ui::AlertControllerStyle::Alert);
    sheet->addAction({localized("FaceBook"), AlertActionStyle::Default, run(&ShareSheet::shareimageOnFacebook)});
    sheet->addAction({localized("EMail"), AlertActionStyle::Default, run(&ShareSheet::shareTextOnMail)});
    sheet->addAction({localized("Twitter"), AlertActionStyle::Default, run(&ShareSheet::shareTextOnTwitter)});
    // Cancel has an empty action, so it changes no state; a flag set by a directory sheet stays
    // set.
    sheet->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    // presented runs once the sheet is up; socialShareimage passes an empty one.
    main_.present(sheet, true, presented);
}

void ShareSheet::shareDirectoryEntry(const Picture& picture, const std::string& text) {
    offer(picture, text, [this] { sharedirectory_ = true; });
}

void ShareSheet::shareimageOnFacebook(const Picture& picture, const std::string& text) {
    // The pasteboard, notice and edit-menu steps run before the dialog is tried, so the text is on
    // the pasteboard whichever path follows. An exception thrown anywhere in this block ends in
    // the no-account alert.
    try {
        platform::Pasteboard::general().setString(text);
        auto notice =
            AlertView::make(localized("Share on Facebook"), localized("Kindly paste on clipboard to share"), {}, "");
        notice->show();
        // The callback holds the notice itself, so the notice still exists when the timer fires
        // and dismisses it without a button.
        timers_.add(platform::RunLoop::main().after(kPasteNoticeSeconds,
                                                    [notice] { notice->dismissWithClickedButtonIndex(-1, true); }));
        platform::ui::EditMenu::shared().setMenuVisible(true, true);
        // The text is not handed to the dialog; it reaches the post only through the pasteboard.
        auto dialog = platform::ui::FacebookComposer::shareDialog("", picture, std::nullopt, {});
        // Returns only when a dialog exists and present reports it shown. A null dialog or a
        // failed presentation falls through to the status update.
        if (dialog && main_.present(dialog, true)) return;

        // No native dialog: a status update through the login session.
        std::weak_ptr<ShareSheet> self = weak_from_this();
        // The status text is empty. Its result, an error or none, goes to showAlert, and only if
        // the sheet still exists when the network answers.
        performPublishAction([self] {
            platform::SocialNetworkClient::shared().postStatusUpdate(
                "", [self](const nlohmann::json&, std::optional<std::string> error) {
                    if (auto sheet = self.lock()) sheet->showAlert(error);
                });
        });
    } catch (const std::exception&) {
        showLocalizedAlert(
            "No Facebook Account",
            "There are no Facebook accounts configured. You can add or create a Facebook account in settings", "OK");
    }
}

// Runs action at once when the session already holds the publish permission. Otherwise it asks for
// the permission with the "friends" audience and runs action only when the request returns no
// error; an erroring request runs nothing and shows nothing.
void ShareSheet::performPublishAction(std::function<void()> action) {
    auto& client = platform::SocialNetworkClient::shared();
    if (client.sessionPermissions().count(kPublishPermission)) {
        action();
        return;
    }
    client.requestNewPublishPermissions({kPublishPermission}, "friends",
                                        [action = std::move(action)](std::optional<std::string> error) {
                                            if (!error) action();
                                        });
}

// An error text is shown as received; only the titles and the success text go through
// localization.
void ShareSheet::showAlert(const std::optional<std::string>& error) {
    if (error)
        AlertView::make(localized("Error"), *error, {}, localized("OK"))->show();
    else
        showLocalizedAlert("Success", "Successfully posted", "OK");
}

void ShareSheet::shareTextOnTwitter(const Picture& picture, const std::string& text) {
    using platform::ui::TweetComposer;
    // Without a configured account an alert explains why, and nothing is presented.
    if (!TweetComposer::canSendTweet()) {
        showLocalizedAlert(
            "No Twitter Account",
            "There are no Twitter accounts configured You can add or create a Twitter account in settings", "OK");
        return;
    }
    auto tweet = std::make_shared<TweetComposer>();
    // Cut to TweetComposer::kMaxCharacters. With the 140 named in the header, a 200-character text
    // keeps only its first 140.
    tweet->setInitialText(platform::firstCharacters(text, TweetComposer::kMaxCharacters));
    if (picture) tweet->addImage(*picture);
    std::weak_ptr<TweetComposer> shown = tweet;
    // The handler captures the composer weakly, because a strong capture would make the composer
    // own itself through its own handler. Whatever the result, the composer is dismissed if it is
    // still presented and not already leaving.
    tweet->completionHandler = [shown](platform::ui::ComposeResult) {
        auto composer = shown.lock();
        if (composer && composer->presentingViewController() && !composer->isBeingDismissed())
            composer->dismissViewController(true);
    };
    main_.present(tweet, true);
}

void ShareSheet::shareTextOnMail(const Picture& picture, const std::string& text) {
    using platform::ui::MailComposer;
    // Without a mail account it returns silently; unlike the Twitter branch, no alert is shown.
    if (!MailComposer::canSendMail()) return;
    auto mail = std::make_shared<MailComposer>();
    // Without a readable picture the mail goes without an attachment.
    if (auto jpeg = picture ? picture->jpegData(1.0) : std::nullopt)
        mail->addAttachmentData(std::move(*jpeg), "image/jpeg", "images.jpeg");
    // Mail results go to the shared MailResultDelegate of the same context, not to this sheet.
    mail->mailComposeDelegate = MailResultDelegate::of(main_);
    std::string subject;
    // The flag is cleared when the composer is built, even if the mail is never sent. For example,
    // a directory sheet followed by a mail tap gives the subject "<appName>-Directory details",
    // and a later plain sheet's mail gets an empty subject.
    if (sharedirectory_) {
        subject = main_.configuration().appName + "-Directory details";
        sharedirectory_ = false;
    }
    mail->setSubject(subject);
    mail->setMessageBody(text, false);
    mail->setToRecipients({""});
    main_.present(mail, true);
}

}  // namespace tovimar::router
