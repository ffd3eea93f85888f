/*
 * Offers the share menu for the app's store link and runs the chosen service on the main screen
 * screen_. Before 8.0 an action sheet answers by button index. Otherwise an alert controller's
 * actions call the same four methods through weak pointers, so a menu that outlives this object
 * does nothing. Facebook falls back from the share dialog to a status post once publish permission
 * is held or granted. Twitter and mail add the app's icon, and WhatsApp first writes the icon to a
 * handover file. Notices and mail results go through the main screen's launch notices.
 */
#include "menu/AppShareSheet.h"

#include <cstdio>

#include "menu/UpdateRefeshViewController.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/TweetComposer.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

// The order is the button index actionSheetClickedButtonAtIndex switches on: 0 Facebook, 1
// Twitter, 2 mail, 3 WhatsApp.
const char* const kServices[] = {"FaceBook", "Twitter", "E Mail", "WhatsApp"};
const char* const kPublishPermission = "publish_actions";
// The picture handed to WhatsApp: the app's icon as JPEG despite its name.
const char* const kWhatsAppPicture = "savedImage.png";

}  // namespace

// Only the first icon file name is used. A missing key, a non-array, an empty array or a
// non-string first entry gives no icon.
std::optional<Image> AppShareSheet::appIcon() {
    const auto& info = platform::Bundle::main().info();
    auto files = info.find("CFBundleIconFiles");
    if (files == info.end() || !files->is_array() || files->empty() || !(*files)[0].is_string()) return std::nullopt;
    return Image::named((*files)[0].get<std::string>());
}

void AppShareSheet::OpenUAlertController() {
    std::weak_ptr<AppShareSheet> weak = weak_from_this();
    // Turns a member pointer into an action that runs it only while this object still exists.
    auto run = [weak](void (AppShareSheet::*service)()) {
        return [weak, service] {
            if (auto self = weak.lock()) (self.get()->*service)();
        };
    };
    // Systems before 8.0 have no alert controllers: the older action sheet.
    if (platform::Device::current().systemVersionNumber() < 8.0) {
        // The sheet's delegate is this object, so its taps come back through
        // actionSheetClickedButtonAtIndex.
        auto sheet = ActionSheet::make("", weak_from_this(), "Close", "",
                                       {kServices[0], kServices[1], kServices[2], kServices[3]});
        sheet->showInView(screen_.view().get());
        return;
    }
    // The menu closes itself before an action's service runs.
    auto menu = AlertController::make(localized("Share"), "", AlertControllerStyle::Alert);
    menu->addAction({localized(kServices[0]), AlertActionStyle::Default, run(&AppShareSheet::postPhotoClick)});
    menu->addAction({localized(kServices[1]), AlertActionStyle::Default, run(&AppShareSheet::sendEasyTweet)});
    menu->addAction({localized(kServices[2]), AlertActionStyle::Default, run(&AppShareSheet::canMailPhoto)});
    menu->addAction(
        {localized(kServices[3]), AlertActionStyle::Default, run(&AppShareSheet::canShareImageWithWhatsApp)});
    // Cancel has no handler, so the menu closes and nothing else happens.
    menu->addAction({localized("Cancel"), AlertActionStyle::Default, {}});
    menu->present(screen_, true);
}

void AppShareSheet::actionSheetClickedButtonAtIndex(ActionSheet&, int index) {
    switch (index) {
        case 0: postPhotoClick(); break;
        case 1: sendEasyTweet(); break;
        case 2: canMailPhoto(); break;
        case 3: canShareImageWithWhatsApp(); break;
        default: break;  // "Close"
    }
}

// Nothing is shown when the launch gave no displayText handler.
void AppShareSheet::displayText(const std::string& text) {
    // The main screen's notice: a title-only alert that closes after 1 second.
    if (const auto& show = screen_.launch().notices.displayText) show(text);
}

// ---- Facebook ----------------------------------------------------------------

void AppShareSheet::postPhotoClick() {
    // The link goes to the pasteboard first, so the user can paste it into the post.
    const std::string& address = screen_.resultantTrackURL();
    auto url = platform::Url::parse(address);
    platform::Pasteboard::general().setString(address);
    auto notice = AlertView::make(localized("Share on Facebook"), localized("Kindly paste on clipboard to share"), {},
                                  "");
    notice->show();
    // The timer is held in timers_, and closes the notice after 2 seconds with no button index.
    timers_.add(platform::RunLoop::main().after(2.0, [notice] { notice->dismissWithClickedButtonIndex(-1, true); }));
    EditMenu::shared().setMenuVisible(true);

    std::weak_ptr<AppShareSheet> weak = weak_from_this();
    // When the dialog cannot be shown, the status post is tried instead, through the publish
    // permission.
    bool shown = FacebookComposer::presentShareDialog(screen_, screen_.shareMessage(), std::nullopt, url,
                                                      [weak](ComposeResult result) {
                                                          auto self = weak.lock();
                                                          if (self && result == ComposeResult::Done)
                                                              self->displayText(localized("Shared successfully"));
                                                      });
    if (shown) return;
    performPublishAction([weak] {
        if (auto self = weak.lock()) self->postStatus();
    });
}

// With the permission already held the action runs at once. With no open session nothing runs.
// Otherwise it runs only when the permission request ends without an error.
void AppShareSheet::performPublishAction(std::function<void()> action) {
    auto& client = platform::SocialNetworkClient::shared();
    if (client.sessionPermissions().count(kPublishPermission)) {
        action();
        return;
    }
    if (!client.sessionOpen()) return;  // no login session to ask for more permissions
    client.requestNewPublishPermissions({kPublishPermission}, "friends",
                                        [action](std::optional<std::string> error) {
                                            if (!error) action();
                                        });
}

void AppShareSheet::postStatus() {
    // The store page is the post's text: a post without it would share nothing.
    std::string message = screen_.resultantTrackURL();
    std::weak_ptr<AppShareSheet> weak = weak_from_this();
    platform::SocialNetworkClient::shared().postStatusUpdate(
        message, [weak](const nlohmann::json& result, std::optional<std::string> error) {
            if (auto self = weak.lock()) self->showAlert("Photo Post", result, error);
        });
}

// A string id is shown as it is and any other JSON value as its dump, so a numeric 123 shows as
// 123. A missing id leaves the Post ID empty, and an error shows only its text.
void AppShareSheet::showAlert(const std::string& message, const nlohmann::json& result,
                              const std::optional<std::string>& error) {
    if (error) {
        AlertView::make(localized("Error"), *error, {}, localized("OK"))->show();
        return;
    }
    std::string id;
    if (result.is_object() && result.contains("id")) {
        const auto& value = result["id"];
        id = value.is_string() ? value.get<std::string>() : value.dump();
    }
    AlertView::make(localized("Success"), "Successfully posted '" + message + "'.\nPost ID: " + id, {},
                    localized("OK"))
        ->show();
}

// ---- Twitter -----------------------------------------------------------------

void AppShareSheet::sendEasyTweet() {
    if (!TweetComposer::canSendTweet()) {
        AlertView::make(localized("No Twitter Account"),
                        "There are no Twitter accounts configured You can add or create a Twitter account in Settings",
                        {}, "OK")
            ->show();
        return;
    }
    const std::string& address = screen_.resultantTrackURL();
    auto sheet = std::make_shared<TweetComposer>();
    sheet->setInitialText(address);
    // The text is always the address, but the URL is added only when the address parses.
    if (auto url = platform::Url::parse(address)) sheet->addURL(*url);
    if (auto icon = appIcon()) sheet->addImage(*icon);
    std::weak_ptr<AppShareSheet> weak = weak_from_this();
    std::weak_ptr<TweetComposer> weakSheet = sheet;
    // The handler holds the sheet only weakly, so the sheet does not keep itself alive through its
    // own handler. The notice is posted to the run loop and shows on a later pass.
    sheet->completionHandler = [weak, weakSheet](ComposeResult result) {
        auto self = weak.lock();
        if (!self) return;
        std::string text = localized(result == ComposeResult::Done ? "Tweet done" : "Tweet cancelled");
        self->timers_.add(platform::RunLoop::main().post([weak, text] {
            if (auto again = weak.lock()) again->displayText(text);
        }));
        if (auto s = weakSheet.lock()) s->dismissViewController(true);
    };
    screen_.presentViewController(sheet, true);
}

// ---- Mail --------------------------------------------------------------------

void AppShareSheet::canMailPhoto() {
    // Without a mail account the tap does nothing.
    if (!MailComposer::canSendMail()) return;
    auto mail = std::make_shared<MailComposer>();
    mail->mailComposeDelegate = weak_from_this();
    mail->setSubject("");
    mail->setToRecipients({""});
    // The last argument marks the body as HTML.
    mail->setMessageBody("</br><b>" + screen_.resultantTrackURL() + "<u></u></b>", true);
    if (auto icon = appIcon())
        if (auto jpeg = icon->jpegData(1.0)) mail->addAttachmentData(*jpeg, "image/jpeg", "test.jpeg");
    screen_.presentViewController(mail, true);
}

// When the main screen's mail-result handler is gone, the composer is dismissed here. This happens
// only while it is still presented and not already on its way out, so it is never dismissed twice.
void AppShareSheet::mailComposeControllerDidFinishWithResult(MailComposer& controller, MailComposeResult result,
                                                             const std::optional<Error>& error) {
    // The main screen's mail result: the same notices, and the composer goes.
    if (auto results = screen_.launch().notices.mailResults.lock()) {
        results->mailComposeControllerDidFinishWithResult(controller, result, error);
        return;
    }
    if (controller.presentingViewController() && !controller.isBeingDismissed()) controller.dismissViewController(true);
}

// ---- WhatsApp ----------------------------------------------------------------

bool AppShareSheet::loadimage() {
    // The icon is encoded at full JPEG quality, and false is returned when there is no icon or the
    // encoding fails.
    auto icon = appIcon();
    auto jpeg = icon ? icon->jpegData(1.0) : std::nullopt;
    if (!jpeg) return false;
    return platform::writeFileAtomically(DocumentInteractionController::handOverFile(kWhatsAppPicture), *jpeg);
}

void AppShareSheet::canShareImageWithWhatsApp() {
    if (!loadimage()) {
        // The picture WhatsApp takes could not be made or written (no icon,
        // no room, a folder refused): the user's tap is answered, as every
        // save of a picture is.
        AlertView::make(localized("Save Image"), localized("Image could not be saved"), {}, localized("OK"))->show();
        return;
    }
    if (!Application::shared().canOpenURL(*platform::Url::parse("whatsapp://app"))) {
        // Shares ownership of the main screen but points at its AlertViewDelegate part, so the
        // screen answers this alert.
        auto delegate = std::shared_ptr<AlertViewDelegate>(screen_.shared_from_this(),
                                                           static_cast<AlertViewDelegate*>(&screen_));
        AlertView::make(localized("WhatsApp Not Installed"), "Please Install WhatsApp For Sharing", delegate, "OK")
            ->show();
        return;
    }
    const auto file = DocumentInteractionController::handOverFile(kWhatsAppPicture);
    auto controller = DocumentInteractionController::interactionControllerWithURL(platform::Url::fileUrl(file.string()));
    if (!controller) return;
    controller->UTI = "net.whatsapp.image";
    controller->delegate = weak_from_this();
    // The controller is kept in a member so it lasts while its open-in menu is up.
    documentationInteractionController = controller;
    // The menu is presented from an empty rectangle of the main screen's view.
    controller->presentOpenInMenuFromRect(Rect(), *screen_.view(), true);
}

}  // namespace tovimar
