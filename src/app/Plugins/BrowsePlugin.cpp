/*
 * A web-container plugin that lets a page pick a photo or movie from the camera or library, start
 * a Skype call, and share text through Facebook, Twitter, mail or WhatsApp. The constructor binds
 * each page action name to a member. Pickers and menus are presented on the main screen, and a
 * picked file's URL and name go back to the page through setFilePath. Deferred blocks and menu
 * actions hold the plugin weakly and do nothing once it is gone. checkFlag, set by the browse
 * action that ran, decides whether pickers offer every media type, and shareText_ holds the text
 * each share target sends.
 */
#include "app/Plugins/BrowsePlugin.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Plugins/PluginArguments.h"
#include "common/AppSettings.h"
#include "common/AppStoreLookup.h"
#include "common/PageCall.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/TweetComposer.h"

namespace tovimar {

using namespace plugins;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Movies whose size, as bytes / 1024 / 1024, exceeds this are refused: 3,200,000 bytes is about
// 3.05 and is refused, while 3,000,000 is about 2.86 and passes.
constexpr double kMaxMovieMegabytes = 3.0;

// Picker presentations wait for the next turn of the main queue from this system version on.
bool queuesPresentations() { return platform::Device::current().systemVersionNumber() >= 8.0; }

// A Skype name as it may stand in "skype:<name>?call": letters, digits, "-._~"
// and the ":" of names such as "live:someone" stay; everything else is escaped,
// so a name can neither add a query nor end the URL.
std::string escapeSkypeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[4];
            // Each other byte becomes "%" and two upper-case hex digits, so a space gives "%20"
            // and "?" gives "%3F".
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

// "shareText" and "sharetextall" lead to the same steps.
BrowsePlugin::BrowsePlugin() {
    registerAction("browseFile", [this](const InvokedUrlCommand& c) { browseFile(c); });
    registerAction("browseImageVideoFile", [this](const InvokedUrlCommand& c) { browseImageVideoFile(c); });
    registerAction("skypeCall", [this](const InvokedUrlCommand& c) { skypeCall(c); });
    registerAction("shareText", [this](const InvokedUrlCommand& c) { shareText(c); });
    registerAction("sharetextall", [this](const InvokedUrlCommand& c) { sharetextall(c); });
    registerAction("shareQuizText", [this](const InvokedUrlCommand& c) { shareQuizText(c); });
}

// Cancels a store look-up still in progress when the plugin goes away.
BrowsePlugin::~BrowsePlugin() { storeLookup_.cancel(); }

// Needs the plugin to be owned by a shared_ptr already, as shared_from_this requires; the cast
// gives the derived type.
std::weak_ptr<BrowsePlugin> BrowsePlugin::weakSelf() {
    return std::static_pointer_cast<BrowsePlugin>(shared_from_this());
}

// ---- helpers ------------------------------------------------------------------

void BrowsePlugin::setFilePath(const std::string& url, const std::string& name) {
    // URL and name are put into the page call through pageCall's formatting, then run on the page
    // as script.
    writeJavascript(pageCall("setFilePath('%@','%@')", url, name).text());
}

void BrowsePlugin::presentOnMainScreen(std::shared_ptr<ViewController> screen) {
    // Without a main screen the new screen is dropped and never shown.
    if (auto* main = viewController()) main->presentViewController(std::move(screen), true);
}

void BrowsePlugin::dismissIfPresented(ViewController& screen) {
    // The picker may end on its own (the camera's time limit, the album's
    // answer) while a screen covers it (a notice's detail screen): it closes
    // once that screen has gone, which would otherwise close with it.
    if (!screen.presentingViewController() || screen.isBeingDismissed()) return;
    if (screen.presentedViewController())
        screen.dismissWhenInFront(true);
    else
        screen.dismissViewController(true);
}

void BrowsePlugin::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::make(title, message, {}, button)->show();
}

// Made with an empty button title; a timer dismisses it after the given seconds. The alert is held
// weakly by the timer, so one already gone is skipped.
void BrowsePlugin::showSelfClosingAlert(const std::string& title, const std::string& message, double seconds) {
    auto alert = AlertView::make(title, message, {}, "");
    alert->show();
    std::weak_ptr<AlertView> weak = alert;
    timers_.add(platform::RunLoop::main().after(seconds, [weak] {
        if (auto a = weak.lock()) a->dismissWithClickedButtonIndex(0, true);
    }));
}

// ---- picking ------------------------------------------------------------------

void BrowsePlugin::browseFile(const InvokedUrlCommand& command) {
    // A clear checkFlag leaves the pickers' media types untouched and lets the camera edit. The
    // callback ID is kept for a failure reported later.
    checkFlag = false;
    pickCallbackId_ = command.callbackId;
    auto* main = viewController();
    if (!main) return;
    auto weak = weakSelf();
    auto menu = AlertController::make("", "", AlertControllerStyle::Alert);
    // A Cancel choice has no action, so it only closes the menu.
    menu->addAction({"Take photo", AlertActionStyle::Default, [weak] {
                         if (auto self = weak.lock()) self->openCamera();
                     }});
    menu->addAction({"Choose existing photo", AlertActionStyle::Default, [weak] {
                         if (auto self = weak.lock()) self->openLibrary();
                     }});
    menu->addAction({"Cancel", AlertActionStyle::Cancel, {}});
    menu->present(*main, true);
}

void BrowsePlugin::browseImageVideoFile(const InvokedUrlCommand& command) {
    // A set checkFlag makes the pickers offer every media type their source has, so movies can be
    // chosen. The sheet answers through actionSheetDidDismissWithButtonIndex.
    checkFlag = true;
    pickCallbackId_ = command.callbackId;
    auto* main = viewController();
    if (!main) return;
    auto self = std::static_pointer_cast<BrowsePlugin>(shared_from_this());
    auto sheet =
        ActionSheet::make("", std::shared_ptr<ActionSheetDelegate>(self, static_cast<ActionSheetDelegate*>(this)),
                          "Cancel", "", {"Take a new photo", "Choose from existing"});
    sheet->showInView(main->view().get());
}

void BrowsePlugin::actionSheetDidDismissWithButtonIndex(ActionSheet&, int index) {
    // Indexes 0 and 1 are the two choices in the order given; any other index does nothing.
    if (index == 0)
        openCamera();
    else if (index == 1)
        openLibrary();
}

void BrowsePlugin::openCamera() {
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
        showAlert("Camera Unavailable", "Unable to find a camera on your device.", "OK");
        return;
    }
    auto self = std::static_pointer_cast<BrowsePlugin>(shared_from_this());
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = ImagePickerSourceType::Camera;
    picker->delegate =
        std::shared_ptr<ImagePickerControllerDelegate>(self, static_cast<ImagePickerControllerDelegate*>(this));
    // With checkFlag set the camera offers every media type without editing; the photo-only path
    // allows editing.
    if (checkFlag) {
        picker->mediaTypes = ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType::Camera);
        picker->allowsEditing = false;
    } else {
        picker->allowsEditing = true;
    }
    if (queuesPresentations()) {
        // On the turn after the user's choice: a screen that came over the
        // main screen meanwhile goes first.
        std::weak_ptr<BrowsePlugin> weak = self;
        // The posted block holds the plugin weakly but the picker strongly. If the plugin has gone
        // by then, the picker is simply dropped with the block.
        platform::RunLoop::main().post([weak, picker] {
            auto s = weak.lock();
            if (auto* main = s ? s->viewController() : nullptr) main->presentWhenInFront(picker, true);
        });
    } else {
        presentOnMainScreen(picker);
    }
}

void BrowsePlugin::openLibrary() {
    auto* main = viewController();
    if (!main) return;
    auto self = std::static_pointer_cast<BrowsePlugin>(shared_from_this());
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = ImagePickerSourceType::PhotoLibrary;
    picker->delegate =
        std::shared_ptr<ImagePickerControllerDelegate>(self, static_cast<ImagePickerControllerDelegate*>(this));
    if (checkFlag)
        picker->mediaTypes =
            ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType::PhotoLibrary);
    // On a pad the library shows in a popover anchored to a fixed rect of the main view. popOver
    // keeps it so the finish handler can close it.
    if (platform::Device::current().isPad()) {
        auto popover = PopoverController::make(picker);
        popOver = popover;
        std::weak_ptr<BrowsePlugin> weak = self;
        auto show = [weak, popover] {
            auto s = weak.lock();
            auto* m = s ? s->viewController() : nullptr;
            if (m) popover->presentPopoverFromRect(Rect(0, 600, 160, 300), *m->view(), popover_arrow::Any, true);
        };
        if (queuesPresentations())
            platform::RunLoop::main().post(show);
        else
            show();
    } else {
        main->presentViewController(picker, true);
    }
}

// Cancelling only closes the picker; the page is told nothing.
void BrowsePlugin::imagePickerControllerDidCancel(ImagePickerController& picker) { dismissIfPresented(picker); }

void BrowsePlugin::didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia& info) {
    // The album callbacks below hold the plugin and picker weakly, so an answer after either has
    // gone does nothing for that one.
    auto self = std::static_pointer_cast<BrowsePlugin>(shared_from_this());
    std::weak_ptr<BrowsePlugin> weak = self;
    std::weak_ptr<ViewController> weakPicker = picker.shared_from_this();
    auto& album = platform::PhotoAlbum::current();
    bool tooLarge = false;

    // For a movie, an unreadable size reports nothing, and an oversize one sets tooLarge for the
    // alert at the end. An allowed movie closes the picker, is reported to the page, and is copied
    // into the saved album when compatible.
    if (info.mediaType == kMediaTypeMovie && info.mediaUrl) {
        // The size on disk decides; the movie is not read into memory for it.
        fs::path movie = info.mediaUrl->path();
        std::error_code ec;
        auto bytes = fs::file_size(movie, ec);
        if (ec) {
            platform::debugLog("the picked movie cannot be read; nothing reported");
        } else if (static_cast<double>(bytes) / 1024.0 / 1024.0 > kMaxMovieMegabytes) {
            tooLarge = true;
        } else {
            dismissIfPresented(picker);
            setFilePath(info.mediaUrl->absoluteString(), info.mediaUrl->lastPathComponent());
            if (album.videoAtPathIsCompatibleWithSavedPhotosAlbum(movie))
                album.saveVideoAtPathToSavedPhotosAlbum(movie);
        }
    } else if (info.mediaType == kMediaTypeImage) {
        // Images take one of three routes. With a camera and a reference URL, the library photo is
        // reported at once. With a camera and no reference, the new photo is saved first so the
        // page gets the new asset's URL. Without a camera, the asset's filename is looked up and
        // sent with the reference URL. Any other image reports nothing.
        bool hasCamera = ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
        if (hasCamera && info.referenceUrl) {
            // A photo from the library: its asset URL is its file.
            dismissIfPresented(picker);
            setFilePath(info.referenceUrl->absoluteString(), info.referenceUrl->lastPathComponent());
        } else if (hasCamera) {
            // A photo just taken: it goes into the album first, then the page hears of its asset.
            if (info.originalImage) {
                album.writeImageToSavedPhotosAlbum(
                    *info.originalImage, 0,
                    [weak, weakPicker](std::optional<std::string> assetUrl, std::optional<std::string> error) {
                        if (error || !assetUrl) {
                            // The photo is not in the album: the user is told, as
                            // every save of a picture tells it, and the page hears
                            // it through the picking call's failure callback.
                            if (auto s = weak.lock()) s->tellPhotoNotSaved();
                            return;
                        }
                        platform::PhotoAlbum::current().assetForURL(
                            *assetUrl, [weak, weakPicker](const platform::PhotoAsset& asset) {
                                auto s = weak.lock();
                                if (!s) return;
                                // The picker closes only after the page has the asset, and only if
                                // it still exists.
                                s->setFilePath(asset.representationUrl(), asset.filename());
                                if (auto p = weakPicker.lock()) dismissIfPresented(*p);
                            });
                    });
            }
        } else if (info.referenceUrl) {
            std::string reference = info.referenceUrl->absoluteString();
            album.assetForURL(reference, [weak, reference](const platform::PhotoAsset& asset) {
                if (auto s = weak.lock()) s->setFilePath(reference, asset.filename());
            });
        }
    }
    // A popover from a pad library pick is closed whatever was picked.
    if (popOver) popOver->dismissPopoverAnimated(true);
    // The picker closes, then the alert about a movie too large comes: at
    // once, or, while a screen covers the picker (the camera ended a take on
    // its own), both once that screen has gone.
    auto close = [weak, &picker, tooLarge] {
        dismissIfPresented(picker);
        auto s = weak.lock();
        if (s && tooLarge) s->showAlert("", "The attachment size exceeds the allowable limit.", "OK");
    };
    if (picker.presentedViewController())
        picker.whenInFront(close);
    else
        close();
}

// Uses the callback ID of the last browse call, so the failure goes to that call even if other
// actions ran since.
void BrowsePlugin::tellPhotoNotSaved() {
    static constexpr const char* kNotSaved = "Image could not be saved";
    showAlert("Save Image", kNotSaved, "OK");
    sendPluginResult(platform::ui::PluginResult::error(kNotSaved), pickCallbackId_);
}

// ---- Skype --------------------------------------------------------------------

void BrowsePlugin::skypeCall(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 1)) return;
    // The first argument serves both as the kept callback ID and as the Skype name.
    callbackId = argumentText(command, 0);
    std::string name = argumentText(command, 0);
    if (name.empty()) {
        showAlert("Alert", "User has not register his skype id.", "OK");
        return;
    }
    auto& app = Application::shared();
    auto probe = platform::Url::parse("skype:");
    // Asks whether any app handles "skype:" before building the call. For instance "live:a b"
    // gives "skype:live:a%20b?call"; a name that still makes no URL is dropped without a word.
    if (probe && app.canOpenURL(*probe)) {
        if (auto url = platform::Url::parse("skype:" + escapeSkypeName(name) + "?call")) app.openURL(*url);
    } else {
        showAlert("Alert", "Skype app is not installed.", "OK");
    }
}

// ---- sharing ------------------------------------------------------------------

void BrowsePlugin::shareText(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 1)) return;
    // The first argument is both the kept callback ID and the text the share menu later reads from
    // shareText_.
    callbackId = argumentText(command, 0);
    shareText_ = argumentText(command, 0);
    openShareMenu();
}

void BrowsePlugin::sharetextall(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 1)) return;
    callbackId = argumentText(command, 0);
    shareText_ = argumentText(command, 0);
    openShareMenu();
}

void BrowsePlugin::shareQuizText(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 1)) return;
    callbackId = argumentText(command, 0);
    std::string quiz = "I scored " + argumentText(command, 0) + "%." +
                       " Take this quiz and test your intellectual prowess by installing this app.";
    // The app's own page in the store, found by its bundle identifier, asked
    // without waiting (one look-up at a time); the share menu follows its
    // answer once nothing covers the main screen.
    if (storeLookup_.active()) return;
    // Reaching here means no look-up was active; a quiz share made while one waits is dropped, not
    // queued.
    auto weak = weakSelf();
    storeLookup_ = lookUpAppInStoreLater([weak, quiz](const AppStoreLookup& lookup) {
        auto self = weak.lock();
        auto* main = self ? self->viewController() : nullptr;
        if (!main) return;
        // The quiz and the look-up are copied into the deferred block, so both outlive this
        // callback.
        main->whenInFront([weak, quiz, lookup] {
            if (auto plugin = weak.lock()) plugin->shareQuiz(quiz, lookup);
        });
    });
}

void BrowsePlugin::shareQuiz(const std::string& quiz, const AppStoreLookup& lookup) {
    // With a store address, the text ends with it. Without one, the user is told first and the
    // text ends with a link built from the builder settings and the saved appID. appID "42" ends
    // it in ".../app/download-plist/appId/42", and a missing appID leaves ".../appId/".
    const std::optional<std::string>& storeLink = lookup.storeAddress;
    if (storeLink) {
        shareText_ = quiz + "\n" + *storeLink;
    } else {
        showAlert("Oops", "App is still not live at iTunes You will get temporary link", lookup.replied ? "OK" : "ok");
        std::string appID = platform::UserDefaults::standard().stringForKey("appID").value_or("");
        shareText_ = quiz + "\n" + settings::builderScheme() + "://" + settings::builderServiceHost() +
                     "/app/download-plist/appId/" + appID;
    }
    openShareMenu();
}

void BrowsePlugin::openShareMenu() {
    auto* main = viewController();
    if (!main) return;
    auto weak = weakSelf();
    auto menu = AlertController::make("Share", "", AlertControllerStyle::Alert);
    // Turns a member into a menu action that calls it only if the plugin still exists, so the menu
    // does not keep the plugin alive.
    auto action = [weak](void (BrowsePlugin::*step)()) {
        return [weak, step] {
            if (auto self = weak.lock()) (self.get()->*step)();
        };
    };
    menu->addAction({"FaceBook", AlertActionStyle::Default, action(&BrowsePlugin::shareOnFacebook)});
    menu->addAction({"Twitter", AlertActionStyle::Default, action(&BrowsePlugin::shareOnTwitter)});
    menu->addAction({"E-Mail", AlertActionStyle::Default, action(&BrowsePlugin::shareByMail)});
    menu->addAction({"WhatsApp", AlertActionStyle::Default, action(&BrowsePlugin::shareOnWhatsApp)});
    menu->addAction({"Cancel", AlertActionStyle::Cancel, {}});
    menu->present(*main, true);
}

void BrowsePlugin::shareOnFacebook() {
    // The text is on the pasteboard before any route is tried, so it is there whichever one runs.
    platform::Pasteboard::general().setString(shareText_);
    showSelfClosingAlert("Share on Facebook", "Kindly paste on clipboard to share..", 4.0);
    auto* main = viewController();
    // When the native dialog presents, that is the whole share.
    if (main && FacebookComposer::presentShareDialog(*main, shareText_, std::nullopt, std::nullopt, {})) return;

    // No native dialog: post through the login session, asking for the
    // permission to publish first when the session lacks it.
    std::string text = shareText_;
    // text is a copy, so a later share that changes shareText_ does not alter this pending post.
    auto weak = weakSelf();
    try {
        auto& client = platform::SocialNetworkClient::shared();
        if (client.sessionPermissions().count("publish_actions")) {
            postOnFacebook(text);
        } else {
            client.requestNewPublishPermissions({"publish_actions"}, "friends",
                                                [weak, text](std::optional<std::string> error) {
                                                    // A failed permission request ends quietly; only a
                                                    // granted one posts.
                                                    if (error) return;
                                                    if (auto self = weak.lock()) self->postOnFacebook(text);
                                                });
        }
    } catch (const std::exception&) {
        // Any std::exception from the client is reported as a missing account.
        showAlert("No Facebook Account",
                  "There are no Facebook accounts configured. You can add or create a Facebook account in settings.",
                  "OK");
    }
}

void BrowsePlugin::postOnFacebook(const std::string& text) {
    auto weak = weakSelf();
    try {
        platform::SocialNetworkClient::shared().postStatusUpdate(
            text, [weak](const nlohmann::json&, std::optional<std::string> error) {
                // The outcome is shown only while the plugin still exists.
                auto self = weak.lock();
                if (!self) return;
                if (error)
                    self->showAlert("Error", *error, "OK");
                else
                    self->showAlert("Success", "Successfully posted...", "OK");
            });
    } catch (const std::exception&) {
        showAlert("No Facebook Account",
                  "There are no Facebook accounts configured. You can add or create a Facebook account in settings.",
                  "OK");
    }
}

void BrowsePlugin::shareOnTwitter() {
    if (!TweetComposer::canSendTweet()) {
        showAlert("No Twitter Account",
                  "There are no Twitter accounts configured. You can add or create a Twitter account in settings.",
                  "OK");
        return;
    }
    auto tweet = std::make_shared<TweetComposer>();
    std::string text = shareText_;
    // A text over the composer's limit, of any length, becomes 140 characters: the first 135 and
    // five dots.
    if (platform::characterCount(text) > TweetComposer::kMaxCharacters)
        text = platform::firstCharacters(text, 135) + ".....";
    tweet->setInitialText(text);
    std::weak_ptr<TweetComposer> weakTweet = tweet;
    // The handler holds the composer weakly and closes it whatever the result.
    tweet->completionHandler = [weakTweet](ComposeResult) {
        if (auto t = weakTweet.lock()) dismissIfPresented(*t);
    };
    presentOnMainScreen(tweet);
}

void BrowsePlugin::shareByMail() {
    // Without mail set up nothing happens and the user is not told.
    if (!MailComposer::canSendMail()) return;
    auto self = std::static_pointer_cast<BrowsePlugin>(shared_from_this());
    auto mail = std::make_shared<MailComposer>();
    mail->mailComposeDelegate = std::shared_ptr<MailComposeDelegate>(self, static_cast<MailComposeDelegate*>(this));
    mail->setSubject("");
    mail->setMessageBody(shareText_, false);
    mail->setToRecipients({""});
    presentOnMainScreen(mail);
}

void BrowsePlugin::mailComposeControllerDidFinishWithResult(MailComposer& controller, MailComposeResult result,
                                                            const std::optional<Error>&) {
    // The default title covers any result not listed. The one-second notice shows before the
    // composer is closed.
    const char* title = "Not sent mail";
    switch (result) {
        case MailComposeResult::Cancelled: title = "Cancelled Mail"; break;
        case MailComposeResult::Saved: title = "Saved mail"; break;
        case MailComposeResult::Sent: title = "Sent mail"; break;
        case MailComposeResult::Failed: title = "Failed mail"; break;
    }
    showSelfClosingAlert(title, "", 1.0);
    dismissIfPresented(controller);
}

void BrowsePlugin::shareOnWhatsApp() {
    // The text goes in once, escaped as a query value, so the reader gets it as written.
    auto url = platform::Url::parse("whatsapp://send?text=" + platform::percentEscapeComponent(shareText_));
    auto& app = Application::shared();
    // A URL that cannot be parsed and a missing app both lead to the not-installed alert.
    if (url && app.canOpenURL(*url))
        app.openURL(*url);
    else
        showAlert("WhatsApp Not Installed.", "Please install WhatsApp for sharing.", "OK");
}

}  // namespace tovimar
