#pragma once
// The main screen's share sheet: a choice of Facebook, e-mail and Twitter for
// one picture and one text (the shared picture of `coloringbooksu`, a
// directory entry), and the three branches it runs:
// - Facebook: the text goes to the pasteboard for the user to paste, a notice
//   says so for 4 seconds, and the native share dialog shows the picture;
//   without the dialog, a status update is posted through the login session
//   (asking for the permission to publish first);
// - e-mail: a composer with the picture attached as JPEG, the text as its
//   body, and the directory subject when a directory entry's sheet has not
//   yet led to a mail (`sharedirectory`);
// - Twitter: a tweet sheet with the picture and the text cut to 140
//   characters.
// The router's state holds one, made on first use, and the main screen's
// methods of these names forward to it; its delayed calls end with it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Image.h"

namespace tovimar::router {

class CommandContext;

class ShareSheet : public std::enable_shared_from_this<ShareSheet> {
public:
    using Picture = std::optional<platform::ui::Image>;

    explicit ShareSheet(CommandContext& main) : main_(main) {}
    // The main screen's share sheet.
    static std::shared_ptr<ShareSheet> of(CommandContext& main);

    void socialShareimage(const Picture& picture, const std::string& text);
    // The sheet of a directory entry: once it came up, the next mail of the
    // sheet, this one's or a later one's, gets the directory subject.
    void shareDirectoryEntry(const Picture& picture, const std::string& text);
    void shareimageOnFacebook(const Picture& picture, const std::string& text);
    void shareTextOnTwitter(const Picture& picture, const std::string& text);
    void shareTextOnMail(const Picture& picture, const std::string& text);
    void performPublishAction(std::function<void()> action);
    void showAlert(const std::optional<std::string>& error);
    // Whether the next mail gets the directory subject.
    std::string whatItKeeps() const { return sharedirectory_ ? "the next mail has the directory subject" : ""; }

private:
    // The sheet over the main screen; `presented` runs once it came up.
    void offer(const Picture& picture, const std::string& text, const std::function<void()>& presented);

    // The main screen's context, which outlives this sheet.
    CommandContext& main_;
    // Set by a directory entry's sheet until the mail branch builds a composer.
    bool sharedirectory_ = false;
    platform::TimerGroup timers_;
};

}  // namespace tovimar::router
