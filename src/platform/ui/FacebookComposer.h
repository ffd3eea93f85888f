#pragma once
// The social-network client's native share dialog for Facebook: a compose
// sheet with an initial text, an image and a link, shown only when the device
// has a Facebook account set up. It closes itself when the user posts or
// cancels, then tells the handler. What was posted is recorded as a
// "facebook" event.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "platform/ui/Composer.h"
#include "platform/ui/Image.h"
#include "platform/ui/TweetComposer.h"

namespace platform::ui {

class FacebookComposer : public ComposerViewController {
public:
    FacebookComposer();
    std::string className() const override { return "FacebookComposer"; }

    // The dialog, not shown yet; none when the device has no Facebook account.
    static std::shared_ptr<FacebookComposer> shareDialog(const std::string& initialText,
                                                         const std::optional<Image>& image,
                                                         const std::optional<Url>& url,
                                                         std::function<void(ComposeResult)> handler);
    // Shows the dialog from `from`, animated. False, and nothing shown, when the
    // device has no Facebook account or `from` already presents a screen.
    static bool presentShareDialog(ViewController& from, const std::string& initialText,
                                   const std::optional<Image>& image, const std::optional<Url>& url,
                                   std::function<void(ComposeResult)> handler);

    const std::string& initialText() const { return text_; }
    const std::optional<Image>& image() const { return image_; }
    const std::optional<std::string>& url() const { return url_; }

    // Send -> Done, Cancel -> Cancelled; other answers are refused.
    bool finish(ComposeAnswer answer) override;

protected:
    std::string sheetTitle() const override { return "Facebook"; }
    std::string sheetContent() const override;

private:
    std::string text_;
    std::optional<Image> image_;
    std::optional<std::string> url_;
    std::function<void(ComposeResult)> handler_;
};

}  // namespace platform::ui
