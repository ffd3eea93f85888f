/*
 * Collects an initial text, images and links for a compose sheet while it is unshown;
 * viewWillAppear marks it shown, and after that every setter refuses. finish accepts a single Send
 * or Cancel, records a "tweet" event line, then tells the completion handler the result.
 */
#include "platform/ui/TweetComposer.h"

#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Image.h"

namespace platform::ui {

TweetComposer::TweetComposer() = default;

bool TweetComposer::canSendTweet() { return ComposeAccounts::current().twitter; }

bool TweetComposer::setInitialText(const std::string& text) {
    if (shown_ || characterCount(text) > kMaxCharacters) return false;
    text_ = text;
    return true;
}

bool TweetComposer::addImage(const Image& image) {
    if (shown_) return false;
    images_.push_back(image);
    return true;
}

bool TweetComposer::addURL(const Url& url) {
    if (shown_) return false;
    urls_.push_back(url.absoluteString());
    return true;
}

void TweetComposer::viewWillAppear(bool animated) {
    shown_ = true;
    ComposerViewController::viewWillAppear(animated);
}

std::string TweetComposer::sheetContent() const {
    std::string text = text_;
    for (const auto& u : urls_) text += "\n" + u;
    // Example: text "hi", one link and two images give "hi", the link and "[2 image(s)]" on three
    // lines.
    if (!images_.empty()) text += "\n[" + std::to_string(images_.size()) + " image(s)]";
    return text;
}

bool TweetComposer::finish(ComposeAnswer answer) {
    if (finished_ || (answer != ComposeAnswer::Send && answer != ComposeAnswer::Cancel)) return false;
    finished_ = true;
    if (answer == ComposeAnswer::Send) {
        std::string line = "sent " + quoteText(text_);
        for (const auto& u : urls_) line += " link " + u;
        if (!images_.empty()) line += " images " + std::to_string(images_.size());
        record("tweet", line);
    } else {
        record("tweet", "cancelled");
    }
    // Held so the handler may drop the last reference to this sheet without destroying it
    // mid-call.
    auto keep = shared_from_this();
    if (completionHandler) {
        // A copy runs, so the handler may reassign completionHandler while it executes.
        auto handler = completionHandler;
        handler(answer == ComposeAnswer::Send ? ComposeResult::Done : ComposeResult::Cancelled);
    }
    return true;
}

}  // namespace platform::ui
