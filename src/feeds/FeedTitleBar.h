#pragma once
// The title bar the RSS list's and the article's layouts share: a dark bar as
// wide as the screen and 44 points high, the heading centred in it and Back
// (action `backAction:`) at its left.

#include <functional>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar {

struct FeedTitleBar {
    std::shared_ptr<platform::ui::View> bar;
    std::shared_ptr<platform::ui::Label> heading;
    std::shared_ptr<platform::ui::Button> back;
};

FeedTitleBar makeFeedTitleBar(double width, std::function<void()> backAction);

}  // namespace tovimar
