#pragma once
// The plugin that picks or takes a photo or a video and tells the page its file
// (page call setFilePath), starts a Skype call, and shares a text or a quiz
// result through a share menu (Facebook, Twitter, e-mail, WhatsApp). It answers
// through the bridge only a photo just taken that the album could not save
// (the picking call's failure callback); its alerts and menus use fixed
// English texts.

#include <memory>
#include <string>

#include "common/AppStoreLookup.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/Popover.h"
#include "platform/ui/WebContainer.h"

namespace tovimar {

class BrowsePlugin : public platform::ui::Plugin,
                     public platform::ui::ImagePickerControllerDelegate,
                     public platform::ui::ActionSheetDelegate,
                     public platform::ui::MailComposeDelegate {
public:
    BrowsePlugin();
    ~BrowsePlugin() override;
    std::string className() const override { return "BrowsePlugin"; }

    // ---- actions ----
    // Photo picking: a menu with "Take photo" and "Choose existing photo".
    void browseFile(const platform::ui::InvokedUrlCommand& command);
    // Photo or video picking: an action sheet with "Take a new photo" and "Choose from existing".
    void browseImageVideoFile(const platform::ui::InvokedUrlCommand& command);
    // Argument 0: the Skype name to call.
    void skypeCall(const platform::ui::InvokedUrlCommand& command);
    // Argument 0: the text to share.
    void shareText(const platform::ui::InvokedUrlCommand& command);
    // Argument 0: any value, shared as its text.
    void sharetextall(const platform::ui::InvokedUrlCommand& command);
    // Argument 0: the quiz score, shared with the app's store link.
    void shareQuizText(const platform::ui::InvokedUrlCommand& command);

    // ---- picking ----
    void openCamera();
    void openLibrary();
    void didFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                       const platform::ui::PickedMedia& info) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;
    // The choice opens its picker once the sheet has gone: until then the main
    // screen is presenting the sheet and presents nothing else.
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int index) override;

    // ---- sharing ----
    void openShareMenu();
    void shareOnFacebook();
    void shareOnTwitter();
    void shareByMail();
    void shareOnWhatsApp();
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;

    // ---- state kept across actions ----
    bool checkFlag = false;  // false: photos only; true: photos and videos
    std::shared_ptr<platform::ui::PopoverController> popOver;
    std::string callbackId;  // the first argument of the last Skype or share action; never answered
    // The text the share menu shares. The action of the same name is the method
    // shareText, hence the suffix.
    std::string shareText_;

private:
    // Runs setFilePath('<url>','<name>') in the page.
    void setFilePath(const std::string& url, const std::string& name);
    // A photo just taken could not go into the album: the alert "Save Image" /
    // "Image could not be saved", and the failure to the page's picking call.
    void tellPhotoNotSaved();
    // Presents `screen` on the main screen, animated.
    void presentOnMainScreen(std::shared_ptr<platform::ui::ViewController> screen);
    // Closes `screen` when it is still presented (never another screen in its place).
    static void dismissIfPresented(platform::ui::ViewController& screen);
    void showAlert(const std::string& title, const std::string& message, const std::string& button);
    // A title-only alert that closes itself after `seconds`.
    void showSelfClosingAlert(const std::string& title, const std::string& message, double seconds);
    void postOnFacebook(const std::string& text);
    // The quiz's share menu once the store has answered (its link, or the
    // temporary one with "Oops").
    void shareQuiz(const std::string& quiz, const AppStoreLookup& lookup);
    std::weak_ptr<BrowsePlugin> weakSelf();

    platform::TimerGroup timers_;
    platform::HttpClient::Handle storeLookup_;  // the quiz share's look-up on its way
    // The bridge's callback of the last picking call (browseFile, browseImageVideoFile).
    std::string pickCallbackId_;
};

}  // namespace tovimar
