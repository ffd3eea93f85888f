/*
 * Turns the end of a mail composer into a short localized notice and takes the composer off
 * screen. The notice is posted to the main run loop and shown as a title-only alert, which a
 * second timer closes; both timers are held in timers_.
 */
#include "router/MailResultDelegate.h"

#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router {

// Both overloads reach the one delegate kept in the router state; the context's overload goes
// through the context's state.
std::shared_ptr<MailResultDelegate> MailResultDelegate::of(CommandContext& main) { return of(main.state()); }

std::shared_ptr<MailResultDelegate> MailResultDelegate::of(RouterState& state) {
    return state.keep<MailResultDelegate>();
}

void MailResultDelegate::mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                                  platform::ui::MailComposeResult result,
                                                                  const std::optional<platform::ui::Error>&) {
    using R = platform::ui::MailComposeResult;
    // This text stays when the result matches none of the four cases.
    std::string text = "Not sent mail";
    switch (result) {
        case R::Cancelled: text = "Cancelled Mail"; break;
        case R::Saved: text = "Saved mail"; break;
        case R::Sent: text = "Sent mail"; break;
        case R::Failed: text = "Failed mail"; break;
    }
    // The English text doubles as the localization key.
    text = platform::localized(text);
    // The timer group cancels the call if this delegate goes first.
    timers_.add(platform::RunLoop::main().post([this, text] { displayText(text); }));
    // Only a composer still on screen is taken away.
    if (controller.presentingViewController() && !controller.isBeingDismissed()) controller.dismissViewController(true);
}

void MailResultDelegate::displayText(const std::string& text) {
    auto alert = platform::ui::AlertView::make(text, "", {}, "");
    alert->show();
    // The closure keeps the alert alive until the timer fires, one second after it is shown.
    timers_.add(platform::RunLoop::main().after(1.0, [alert] { alert->dismissWithClickedButtonIndex(-1, true); }));
}

}  // namespace tovimar::router
