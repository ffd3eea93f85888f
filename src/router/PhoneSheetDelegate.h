#pragma once
// The delegate of the `dirtell` phone-number sheet: the number the user picks
// is dialled exactly as the page gave it (the router's `DirCallarray`); Cancel
// dials nothing. The router's state holds one, made on first use; the main
// screen's `actionSheetClickedButtonAtIndex` forwards here.

#include <memory>
#include <string>

#include "platform/ui/Alert.h"

namespace tovimar::router {

class CommandContext;
struct RouterState;

class PhoneSheetDelegate : public platform::ui::ActionSheetDelegate {
public:
    explicit PhoneSheetDelegate(RouterState& state) : state_(state) {}
    // The main screen's sheet delegate.
    static std::shared_ptr<PhoneSheetDelegate> of(CommandContext& main);

    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

private:
    RouterState& state_;  // holds this delegate
};

// Opens "tel:" followed by `number` exactly as the page wrote it.
void dial(const std::string& number);

}  // namespace tovimar::router
