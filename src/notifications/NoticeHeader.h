#pragma once
// The header the notice screens (detail and picture) build alike: a bar across
// the screen holding the title-bar picture, a centred title and the back button.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar {

struct NoticeHeader {
    std::shared_ptr<platform::ui::View> bar;
    std::shared_ptr<platform::ui::ImageView> picture;
    std::shared_ptr<platform::ui::Label> title;
    std::shared_ptr<platform::ui::Button> back;

    // The bar's height for the screen's layout file: taller on the tablet's.
    static double height(const std::string& layout);
    static NoticeHeader make(double width, double height);
};

}  // namespace tovimar
