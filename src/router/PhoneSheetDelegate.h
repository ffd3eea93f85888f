#pragma once
// The delegate of the `dirtell` phone-number sheet: the number the user picks
// is dialled exactly as the page gave it (the main screen's `DirCallarray`);
// Cancel dials nothing. The main screen holds one, made on first use.

#include <memory>
#include <string>

#include "platform/ui/Alert.h"

namespace tovimar {
class MainViewController;
}  // namespace tovimar

namespace tovimar::router {

class PhoneSheetDelegate : public platform::ui::ActionSheetDelegate {
public:
    explicit PhoneSheetDelegate(MainViewController& main) : main_(main) {}
    // The main screen's sheet delegate.
    static std::shared_ptr<PhoneSheetDelegate> of(MainViewController& main);

    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

private:
    MainViewController& main_;  // owns this delegate
};

// Opens "tel:" followed by `number` exactly as the page wrote it.
void dial(const std::string& number);

}  // namespace tovimar::router
