#include "router/PhoneSheetDelegate.h"

#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "router/RouterState.h"

namespace tovimar {

namespace router {

std::shared_ptr<PhoneSheetDelegate> PhoneSheetDelegate::of(MainViewController& main) {
    if (!main.routerState().phoneSheetDelegate) main.routerState().phoneSheetDelegate = std::make_shared<PhoneSheetDelegate>(main);
    return main.routerState().phoneSheetDelegate;
}

void PhoneSheetDelegate::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet&, int index) {
    const auto& numbers = main_.routerState().DirCallarray;
    if (index < 0 || static_cast<std::size_t>(index) >= numbers.size()) return;  // Cancel
    dial(numbers[static_cast<std::size_t>(index)]);
}

void dial(const std::string& number) {
    auto url = platform::Url::parse("tel:" + number);
    if (!url) {
        platform::debugLog("the number to dial does not make a URL");
        return;
    }
    platform::ui::Application::shared().openURL(*url);
}

}  // namespace router

void MainViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
    router::PhoneSheetDelegate::of(*this)->actionSheetClickedButtonAtIndex(sheet, index);
}

}  // namespace tovimar
