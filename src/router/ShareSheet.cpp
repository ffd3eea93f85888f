#include "router/ShareSheet.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "app/MainViewController.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TweetComposer.h"
#include "router/MailResultDelegate.h"
#include "router/RouterState.h"

namespace tovimar {

namespace router {

namespace {

using platform::localized;
using platform::ui::AlertView;

constexpr double kPasteNoticeSeconds = 4.0;
constexpr const char* kPublishPermission = "publish_actions";

void showLocalizedAlert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::make(localized(title), localized(message), {}, localized(button))->show();
}

}  // namespace

std::shared_ptr<ShareSheet> ShareSheet::of(MainViewController& main) {
    if (!main.routerState().shareSheet) main.routerState().shareSheet = std::make_shared<ShareSheet>(main);
    return main.routerState().shareSheet;
}

void ShareSheet::socialShareimage(const Picture& picture, const std::string& text) {
    using platform::ui::AlertActionStyle;
    using Branch = void (MainViewController::*)(const Picture&, const std::string&);
    auto screen = main_.selfAs<MainViewController>();
    auto run = [screen, picture, text](Branch branch) {
        return [screen, picture, text, branch] {
            if (auto main = screen.lock()) ((*main).*branch)(picture, text);
        };
    };
    auto sheet = platform::ui::AlertController::make(localized("Share"), "", platform::ui::AlertControllerStyle::Alert);
    sheet->addAction(
        {localized("FaceBook"), AlertActionStyle::Default, run(&MainViewController::shareimageOnFacebook)});
    sheet->addAction({localized("EMail"), AlertActionStyle::Default, run(&MainViewController::shareTextOnMail)});
    sheet->addAction({localized("Twitter"), AlertActionStyle::Default, run(&MainViewController::shareTextOnTwitter)});
    sheet->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    sheet->present(main_, true);
}

void ShareSheet::shareimageOnFacebook(const Picture& picture, const std::string& text) {
    try {
        platform::Pasteboard::general().setString(text);
        auto notice =
            AlertView::make(localized("Share on Facebook"), localized("Kindly paste on clipboard to share"), {}, "");
        notice->show();
        timers_.add(platform::RunLoop::main().after(kPasteNoticeSeconds,
                                                    [notice] { notice->dismissWithClickedButtonIndex(-1, true); }));
        platform::ui::EditMenu::shared().setMenuVisible(true, true);
        if (platform::ui::FacebookComposer::presentShareDialog(main_, "", picture, std::nullopt, {})) return;

        // No native dialog: a status update through the login session.
        auto screen = main_.selfAs<MainViewController>();
        main_.performPublishAction([screen] {
            platform::SocialNetworkClient::shared().postStatusUpdate(
                "", [screen](const nlohmann::json& result, std::optional<std::string> error) {
                    if (auto main = screen.lock()) main->showAlert(result, error);
                });
        });
    } catch (const std::exception&) {
        showLocalizedAlert(
            "No Facebook Account",
            "There are no Facebook accounts configured. You can add or create a Facebook account in settings", "OK");
    }
}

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

void ShareSheet::showAlert(const std::optional<std::string>& error) {
    if (error)
        AlertView::make(localized("Error"), *error, {}, localized("OK"))->show();
    else
        showLocalizedAlert("Success", "Successfully posted", "OK");
}

void ShareSheet::shareTextOnTwitter(const Picture& picture, const std::string& text) {
    using platform::ui::TweetComposer;
    if (!TweetComposer::canSendTweet()) {
        showLocalizedAlert(
            "No Twitter Account",
            "There are no Twitter accounts configured You can add or create a Twitter account in settings", "OK");
        return;
    }
    auto tweet = std::make_shared<TweetComposer>();
    tweet->setInitialText(platform::ui::firstCharacters(text, TweetComposer::kMaxCharacters));
    if (picture) tweet->addImage(*picture);
    std::weak_ptr<TweetComposer> shown = tweet;
    tweet->completionHandler = [shown](platform::ui::ComposeResult) {
        auto composer = shown.lock();
        if (composer && composer->presentingViewController() && !composer->isBeingDismissed())
            composer->dismissViewController(true);
    };
    main_.presentViewController(tweet, true);
}

void ShareSheet::shareTextOnMail(const Picture& picture, const std::string& text) {
    using platform::ui::MailComposer;
    if (!MailComposer::canSendMail()) return;
    auto mail = std::make_shared<MailComposer>();
    // Without a readable picture the mail goes without an attachment.
    if (auto jpeg = picture ? picture->jpegData(1.0) : std::nullopt)
        mail->addAttachmentData(std::move(*jpeg), "image/jpeg", "images.jpeg");
    mail->mailComposeDelegate = MailResultDelegate::of(main_);
    std::string subject;
    if (main_.routerState().sharedirectory) {
        subject = main_.configuration().appName + "-Directory details";
        main_.routerState().sharedirectory = false;
    }
    mail->setSubject(subject);
    mail->setMessageBody(text, false);
    mail->setToRecipients({""});
    main_.presentViewController(mail, true);
}

}  // namespace router

void MainViewController::socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text) {
    router::ShareSheet::of(*this)->socialShareimage(picture, text);
}

void MainViewController::shareimageOnFacebook(const std::optional<platform::ui::Image>& picture,
                                              const std::string& text) {
    router::ShareSheet::of(*this)->shareimageOnFacebook(picture, text);
}

void MainViewController::shareTextOnTwitter(const std::optional<platform::ui::Image>& picture,
                                            const std::string& text) {
    router::ShareSheet::of(*this)->shareTextOnTwitter(picture, text);
}

void MainViewController::shareTextOnMail(const std::optional<platform::ui::Image>& picture, const std::string& text) {
    router::ShareSheet::of(*this)->shareTextOnMail(picture, text);
}

void MainViewController::performPublishAction(std::function<void()> action) {
    router::ShareSheet::of(*this)->performPublishAction(std::move(action));
}

void MainViewController::showAlert(const nlohmann::json&, const std::optional<std::string>& error) {
    router::ShareSheet::of(*this)->showAlert(error);
}

}  // namespace tovimar
