/*
 * Builds the shared title bar: a 44-point bar, a heading inset 50 points on each side (width −
 * 100) so it clears the 44-point Back button, and Back, added last so it lies above the heading.
 */
#include "feeds/FeedTitleBar.h"

namespace tovimar {

using namespace platform::ui;

FeedTitleBar makeFeedTitleBar(double width, std::function<void()> backAction) {
    constexpr double kHeight = 44;
    FeedTitleBar t;
    t.bar = std::make_shared<View>(Rect(0, 0, width, kHeight));
    t.bar->setBackgroundColor(Color::white(0.2));
    t.heading = std::make_shared<Label>(Rect(50, 0, width - 100, kHeight));
    t.heading->textAlignment = TextAlignment::Center;
    t.heading->textColor = Color::white();
    t.back = std::make_shared<Button>();
    t.back->setFrame(Rect(0, 0, 44, kHeight));
    t.back->setImage(Image::named("back1.png"));
    t.back->addTarget("backAction:", std::move(backAction));
    t.bar->addSubview(t.heading);
    t.bar->addSubview(t.back);
    return t;
}

}  // namespace tovimar
