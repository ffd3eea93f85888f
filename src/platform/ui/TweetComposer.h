#pragma once
// The tweet compose sheet: an initial text of at most 140 characters, images
// and links, prepared by the app while the sheet is not yet shown; the user
// sends or cancels and the completion handler hears which. The sheet does not
// close itself. What was sent is recorded as a "tweet" event.

#include <functional>
#include <string>
#include <vector>

#include "platform/net/Url.h"
#include "platform/ui/Composer.h"
#include "platform/ui/Image.h"

namespace platform::ui {

enum class ComposeResult { Cancelled, Done };

class TweetComposer : public ComposerViewController {
public:
    static constexpr std::size_t kMaxCharacters = 140;

    TweetComposer();
    std::string className() const override { return "TweetComposer"; }

    // Whether the device has a Twitter account set up.
    static bool canSendTweet();

    // False (and the text unchanged) when the text has more than 140 characters
    // or the sheet has been shown already.
    bool setInitialText(const std::string& text);
    bool addImage(const Image& image);
    bool addURL(const Url& url);
    const std::string& initialText() const { return text_; }
    const std::vector<Image>& images() const { return images_; }
    const std::vector<std::string>& urls() const { return urls_; }

    std::function<void(ComposeResult)> completionHandler;

    // Send -> Done, Cancel -> Cancelled; other answers are refused.
    bool finish(ComposeAnswer answer) override;
    void viewWillAppear(bool animated) override;

protected:
    std::string sheetTitle() const override { return "Twitter"; }
    std::string sheetContent() const override;

private:
    std::string text_;
    std::vector<Image> images_;
    std::vector<std::string> urls_;
    bool shown_ = false;
};

}  // namespace platform::ui
