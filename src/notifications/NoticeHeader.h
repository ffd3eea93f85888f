#pragma once
// The header the notice screens (detail and picture) build alike: a bar across
// the screen holding the title-bar picture, a centred title and the back button;
// and the end of the pictures those screens fill in as they come.

#include <initializer_list>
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
    // When the theme has taken the bar away (bar type "none"), its back button
    // stays on `root` where the bar held it: without it the screen could not be left.
    static void keepBackWithoutBar(platform::ui::View& root, const platform::ui::View& bar,
                                   const std::shared_ptr<platform::ui::Button>& back);
    // Drops the loads under way of a closed screen's pictures (an empty one is
    // skipped), so that it takes no more while it is kept (a screen kept alive
    // for its page calls). A screen calls it as it is dismissed; a screen that
    // goes, even one closed under a cover that heard no disappearance, takes
    // its pictures' loads along with its image views.
    static void stopPictures(std::initializer_list<std::shared_ptr<platform::ui::ImageView>> pictures);
};

}  // namespace tovimar
