#pragma once
// The delegate of the mail composers the main screen presents (the mail
// commands and the share sheet): the result becomes a short notice, "Sent mail",
// "Cancelled Mail" and the like, shown on the next turn of the main run loop
// with `displayText`, and the composer goes. The router's state holds one,
// made on first use; the main screen's methods of these names forward here,
// and its delayed calls end with it.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/MailComposer.h"

namespace tovimar::router {

class CommandContext;
class RouterState;

class MailResultDelegate : public platform::ui::MailComposeDelegate {
public:
    MailResultDelegate() = default;
    // The main screen's mail delegate, kept in its router state.
    static std::shared_ptr<MailResultDelegate> of(CommandContext& main);
    static std::shared_ptr<MailResultDelegate> of(RouterState& state);

    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;
    // A title-only notice that closes itself after 1 second.
    void displayText(const std::string& text);
    // Nothing: it tells how a composer ended.
    std::string whatItKeeps() const { return {}; }

private:
    platform::TimerGroup timers_;
};

}  // namespace tovimar::router
