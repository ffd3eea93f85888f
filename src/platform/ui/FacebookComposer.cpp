/*
 * Implements the Facebook share sheet on the compose-sheet base. shareDialog builds the sheet from
 * text, an optional image and an optional link, and returns nothing when the Facebook account is
 * switched off. presentShareDialog presents that sheet from a controller that has nothing
 * presented. finish accepts only Send or Cancel, and only once. It records the post or the
 * cancellation, dismisses the sheet, and then calls the handler.
 */
#include "platform/ui/FacebookComposer.h"

#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Image.h"

namespace platform::ui {

FacebookComposer::FacebookComposer() = default;

bool FacebookComposer::presentShareDialog(ViewController& from, const std::string& initialText,
                                          const std::optional<Image>& image, const std::optional<Url>& url,
                                          std::function<void(ComposeResult)> handler) {
    // Fails when `from` already presents a screen, as well as when no dialog can be made.
    if (from.presentedViewController()) return false;
    auto dialog = shareDialog(initialText, image, url, std::move(handler));
    if (!dialog) return false;
    from.presentViewController(dialog, true);
    return true;
}

std::shared_ptr<FacebookComposer> FacebookComposer::shareDialog(const std::string& initialText,
                                                                const std::optional<Image>& image,
                                                                const std::optional<Url>& url,
                                                                std::function<void(ComposeResult)> handler) {
    if (!ComposeAccounts::current().facebook) return nullptr;
    auto dialog = std::make_shared<FacebookComposer>();
    dialog->text_ = initialText;
    dialog->image_ = image;
    // The link is kept as its absolute string, for both the sheet and the recorded event.
    if (url) dialog->url_ = url->absoluteString();
    dialog->handler_ = std::move(handler);
    return dialog;
}

std::string FacebookComposer::sheetContent() const {
    std::string text = text_;
    // The sheet shows the text, then the link on its own line, then an "[image]" placeholder line.
    if (url_) text += "\n" + *url_;
    if (image_) text += "\n[image]";
    return text;
}

bool FacebookComposer::finish(ComposeAnswer answer) {
    if (finished_ || (answer != ComposeAnswer::Send && answer != ComposeAnswer::Cancel)) return false;
    finished_ = true;
    if (answer == ComposeAnswer::Send) {
        std::string line = "posted " + quoteText(text_);
        if (url_) line += " link " + *url_;
        if (image_) line += " with an image";
        record("facebook", line);
    } else {
        record("facebook", "cancelled");
    }
    // Holds the sheet alive through dismissal. The handler is moved out first, so it can run at
    // most once and after the sheet has been dismissed.
    auto keep = shared_from_this();
    auto handler = std::move(handler_);
    if (presentingViewController()) dismissViewController(true);
    // Send maps to Done, and the only other answer accepted here, Cancel, maps to Cancelled.
    if (handler) handler(answer == ComposeAnswer::Send ? ComposeResult::Done : ComposeResult::Cancelled);
    return true;
}

}  // namespace platform::ui
