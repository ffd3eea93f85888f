#pragma once
// The delegate of the `dirtell` phone-number sheet: it keeps the numbers of
// the last sheet (`DirCallarray`), and the number the user picks is dialled
// exactly as the page gave it; Cancel dials nothing. The router's state keeps
// one, made on first use; the main screen's `actionSheetClickedButtonAtIndex`
// forwards here.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"

namespace tovimar::router {

class CommandContext;

class PhoneSheetDelegate : public platform::ui::ActionSheetDelegate {
public:
    // The main screen's sheet delegate.
    static std::shared_ptr<PhoneSheetDelegate> of(CommandContext& main);

    // The numbers of the sheet about to show, as the page gave them (replacing the last sheet's).
    void setDirCallarray(std::vector<std::string> numbers) { DirCallarray_ = std::move(numbers); }
    const std::vector<std::string>& DirCallarray() const { return DirCallarray_; }
    // The numbers a tap on the sheet dials.
    std::string whatItKeeps() const;

    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

private:
    std::vector<std::string> DirCallarray_;
};

// Opens "tel:" followed by `number` exactly as the page wrote it.
void dial(const std::string& number);

}  // namespace tovimar::router
