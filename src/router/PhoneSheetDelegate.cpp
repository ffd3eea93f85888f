/*
 * Holds the numbers offered in a call sheet and dials the one the user taps. The instance lives in
 * the router state, and a button index maps straight into DirCallarray_.
 */
#include "router/PhoneSheetDelegate.h"

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router {

std::shared_ptr<PhoneSheetDelegate> PhoneSheetDelegate::of(CommandContext& main) {
    return main.state().keep<PhoneSheetDelegate>();
}

std::string PhoneSheetDelegate::whatItKeeps() const {
    std::string out;
    // Numbers "111" and "222" give "numbers 111, 222"; an empty list gives the empty text.
    for (const auto& number : DirCallarray_) out += (out.empty() ? "numbers " : ", ") + number;
    return out;
}

void PhoneSheetDelegate::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet&, int index) {
    const auto& numbers = DirCallarray_;
    // Any index outside the list, negative ones included, dials nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= numbers.size()) return;  // Cancel
    dial(numbers[static_cast<std::size_t>(index)]);
}

void dial(const std::string& number) {
    auto url = platform::Url::parse("tel:" + number);
    // A number that cannot form a tel: URL is logged and not dialed.
    if (!url) {
        platform::debugLog("the number to dial does not make a URL");
        return;
    }
    platform::ui::Application::shared().openURL(*url);
}

}  // namespace tovimar::router
