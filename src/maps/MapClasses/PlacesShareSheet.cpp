// The share sheet of the places map: the place's name and its share link to
// Facebook, Twitter or mail.

#include "maps/MapClasses/currentLocationViewController.h"
#include "maps/MapScreenParts.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/TweetComposer.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

// The app's icon: the picture named by the first entry of "CFBundleIconFiles".
std::optional<Image> appIcon() {
    // Gives no icon when the key is missing, when it is not an array, when it is empty or when its
    // first entry is not a string.
    const auto& info = platform::Bundle::main().info();
    auto files = info.find("CFBundleIconFiles");
    if (files == info.end() || !files->is_array() || files->empty() || !(*files)[0].is_string()) return std::nullopt;
    return Image::named((*files)[0].get<std::string>());
}

// Returns the post's "id" as text. A string comes back as it is and a number as its JSON text, so
// 12345 gives "12345". Anything else, or a reply that is not an object, gives the empty text.
std::string postId(const nlohmann::json& result) {
    if (!result.is_object()) return "";
    auto it = result.find("id");
    if (it == result.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : "";
}

}  // namespace

void currentLocationViewController::OpenShareActivity() {
    auto sheet = AlertController::make(localized("Share"), "", AlertControllerStyle::Alert);
    // Each action holds only a weak pointer, so the open sheet does not keep the screen alive. run
    // turns a member function into an action that calls it only while the screen still exists.
    std::weak_ptr<currentLocationViewController> weak = self();
    auto run = [weak](void (currentLocationViewController::*channel)()) {
        return [weak, channel] {
            if (auto s = weak.lock()) (s.get()->*channel)();
        };
    };
    sheet->addAction(
        {localized("FaceBook"), AlertActionStyle::Default, run(&currentLocationViewController::postPhotoClick)});
    sheet->addAction(
        {localized("Twitter"), AlertActionStyle::Default, run(&currentLocationViewController::canTweetStatus)});
    sheet->addAction(
        {localized("E-Mail"), AlertActionStyle::Default, run(&currentLocationViewController::canMailPhoto)});
    sheet->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    sheet->present(*this, true);
}

void currentLocationViewController::postPhotoClick() {
    // The address goes to the pasteboard first, with a two-second notice and the edit menu, before
    // either way of posting is tried.
    platform::Pasteboard::general().setString(currentAddress);
    maps::showSelfClosingAlert("Share on Facebook", "Kindly paste on clipboard to share..", 2.0, timers_);
    EditMenu::shared().setMenuVisible(true);
    // When the share dialog opens, it takes the address and the track link, and nothing more
    // happens here.
    if (FacebookComposer::presentShareDialog(*this, currentAddress, std::nullopt,
                                             platform::Url::parse(resultantTrackURL), {}))
        return;
    // Without the dialog, the place and its link go out as a status update.
    std::weak_ptr<currentLocationViewController> weak = self();
    // The link joins the status on its own line only when there is one. Address "Main St" with
    // link "L" gives "Main St\nL"; an empty link gives "Main St".
    const std::string status = resultantTrackURL.empty() ? currentAddress : currentAddress + "\n" + resultantTrackURL;
    performPublishAction([weak, status] {
        platform::SocialNetworkClient::shared().postStatusUpdate(
            status, [weak](const nlohmann::json& result, std::optional<std::string> error) {
                // The alert names the post "Photo Post" whatever was posted, and is skipped if the
                // screen is gone.
                if (auto s = weak.lock()) s->showAlert("Photo Post", result, error);
            });
    });
}

// Runs the action at once when the session already holds "publish_actions". Otherwise it asks for
// that permission for the "friends" audience and runs the action only if the request ends without
// an error, so a refusal drops the post without a notice.
void currentLocationViewController::performPublishAction(std::function<void()> action) {
    auto& client = platform::SocialNetworkClient::shared();
    if (client.sessionPermissions().contains("publish_actions")) {
        action();
        return;
    }
    try {
        client.requestNewPublishPermissions({"publish_actions"}, "friends", [action](std::optional<std::string> error) {
            if (!error) action();
        });
    } catch (const platform::SocialNetworkError&) {
        // No one is logged in: nobody to post for, and nothing is shown.
    }
}

// An error shows its text alone; success shows the message and the post id, which may be the empty
// text.
void currentLocationViewController::showAlert(const std::string& message, const nlohmann::json& result,
                                              const std::optional<std::string>& error) {
    if (error)
        AlertView::make("Error", *error, {}, "OK")->show();
    else
        AlertView::make("Success", "Successfully posted '" + message + "'.\nPost ID: " + postId(result), {}, "OK")
            ->show();
}

void currentLocationViewController::canTweetStatus() {
    // Without a tweet account only the notice is shown and no composer is made.
    if (TweetComposer::canSendTweet()) {
        sendEasyTweet();
        return;
    }
    AlertView::make("No Twitter Account",
                    "There are no Twitter accounts configured. You can add or create a Twitter account in Settings.",
                    {}, "OK")
        ->show();
}

void currentLocationViewController::sendEasyTweet() {
    auto tweet = std::make_shared<TweetComposer>();
    tweet->setInitialText(currentAddress);
    if (auto url = platform::Url::parse(resultantTrackURL)) tweet->addURL(*url);
    std::weak_ptr<currentLocationViewController> weak = self();
    std::weak_ptr<TweetComposer> weakTweet = tweet;
    // The handler holds both the screen and the composer weakly. The composer owns the handler, so
    // a strong capture of the composer would keep it alive through itself.
    tweet->completionHandler = [weak, weakTweet](ComposeResult result) {
        const std::string text = result == ComposeResult::Done ? "Tweet done." : "Tweet cancelled.";
        // The notice waits for the main run loop and is skipped if the screen is gone by then.
        platform::RunLoop::main().post([weak, text] {
            if (auto s = weak.lock()) s->displayText(text);
        });
        if (auto t = weakTweet.lock()) t->dismissViewController(true);
    };
    presentViewController(tweet, true);
}

// Both texts are escaped for XML before the markup is added, so a "<" in the address stays text.
// Address "Main St" with link "L" gives "Main St</br><b>L<u></u></b>".
std::string currentLocationViewController::mailBody(const std::string& address, const std::string& link) {
    return platform::escapeXmlText(address) + "</br><b>" + platform::escapeXmlText(link) + "<u></u></b>";
}

void currentLocationViewController::canMailPhoto() {
    // Without a mail account nothing is shown at all.
    if (!MailComposer::canSendMail()) return;
    auto mail = std::make_shared<MailComposer>();
    mail->mailComposeDelegate = std::shared_ptr<MailComposeDelegate>(self(), static_cast<MailComposeDelegate*>(this));
    // The icon is attached as JPEG at full quality only when both the icon and its JPEG data
    // exist; otherwise the mail goes without an attachment.
    if (auto icon = appIcon())
        if (auto jpeg = icon->jpegData(1.0)) mail->addAttachmentData(*jpeg, "image/jpeg", "test.jpeg");
    mail->setSubject("");
    mail->setMessageBody(mailBody(currentAddress, resultantTrackURL), true);
    mail->setToRecipients({""});
    presentViewController(mail, true);
}

void currentLocationViewController::mailComposeControllerDidFinishWithResult(MailComposer& controller,
                                                                             MailComposeResult result,
                                                                             const std::optional<Error>&) {
    // Any result outside the four named ones reads "Not sent mail".
    std::string text;
    switch (result) {
        case MailComposeResult::Cancelled: text = "Cancelled Mail"; break;
        case MailComposeResult::Saved: text = "Saved mail"; break;
        case MailComposeResult::Sent: text = "Sent mail"; break;
        case MailComposeResult::Failed: text = "Failed mail"; break;
        default: text = "Not sent mail"; break;
    }
    std::weak_ptr<currentLocationViewController> weak = self();
    // The notice is posted to the main run loop and its handle is kept in timers_ with the
    // self-closing alerts' timers. The composer is dismissed right away, before the notice shows.
    timers_.add(platform::RunLoop::main().post([weak, text] {
        if (auto s = weak.lock()) s->displayText(text);
    }));
    controller.dismissViewController(true);
}

// Shows the text for one second as a self-closing alert whose timer lives in timers_.
void currentLocationViewController::displayText(const std::string& text) {
    maps::showSelfClosingAlert(text, "", 1.0, timers_);
}

}  // namespace tovimar
