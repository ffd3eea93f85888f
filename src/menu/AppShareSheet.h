#pragma once
// The update screen's share sheet: the app's store page offered through
// Facebook, Twitter, mail or WhatsApp. The sheet is an alert-style menu (an
// action sheet on systems before 8.0). Facebook puts the address on the
// pasteboard and opens the social-network client's share dialog, or posts a
// status update when the dialog cannot be shown; Twitter and mail open their
// compose sheets; WhatsApp writes the app icon to savedImage.png where a file
// handed over waits (tmp/) and offers it through the open-in menu.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/Image.h"
#include "platform/ui/MailComposer.h"

namespace tovimar {

class UpdateRefeshViewController;

class AppShareSheet : public std::enable_shared_from_this<AppShareSheet>,
                      public platform::ui::ActionSheetDelegate,
                      public platform::ui::MailComposeDelegate,
                      public platform::ui::DocumentInteractionControllerDelegate {
public:
    // The sheet of `screen`, which owns it.
    explicit AppShareSheet(UpdateRefeshViewController& screen) : screen_(screen) {}

    // The sheet with its five choices (four on the older action sheet plus "Close").
    void OpenUAlertController();
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    // The four services.
    void postPhotoClick();
    void sendEasyTweet();
    void canMailPhoto();
    void canShareImageWithWhatsApp();

    // Facebook's fallback: runs `action` once the session may publish.
    void performPublishAction(std::function<void()> action);
    // The fallback post's outcome.
    void showAlert(const std::string& message, const nlohmann::json& result, const std::optional<std::string>& error);
    // The mail composer's end: a notice of the result, and the composer goes.
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;
    // A title-only notice that closes itself after 1 second.
    void displayText(const std::string& text);

    // The app icon: the picture named by the first entry of the bundle's
    // "CFBundleIconFiles"; none when there is no such entry or picture.
    static std::optional<platform::ui::Image> appIcon();

private:
    // Writes the icon as JPEG to the hand-over file savedImage.png (in tmp/);
    // false when it could not.
    bool loadimage();
    void postStatus();
    UpdateRefeshViewController& screen_;
    // The open-in menu of the last WhatsApp share, kept while it is open.
    std::shared_ptr<platform::ui::DocumentInteractionController> documentationInteractionController;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
