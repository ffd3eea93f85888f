/*
 * Builds the header that the notice screens share, and holds two helpers they call around it: one
 * keeps the back button on screen when the bar has left the view tree, and one stops a closed
 * screen's picture loads.
 */
#include "notifications/NoticeHeader.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace tovimar {

using namespace platform::ui;

double NoticeHeader::height(const std::string& layout) { return layout.ends_with("_ipad") ? 52 : 45; }

NoticeHeader NoticeHeader::make(double width, double height) {
    NoticeHeader h;
    h.bar = std::make_shared<View>(Rect(0, 0, width, height));
    // The picture stops 1 point above the bar's bottom, and the title keeps 50 points clear on
    // each side. For a width of 320 the title starts at x 50 and is 220 wide, so it leaves the
    // 40-point back button at the left edge uncovered.
    h.picture = std::make_shared<ImageView>(Rect(0, 0, width, height - 1));
    h.title = std::make_shared<Label>(Rect(50, 5, width - 100, height - 10));
    h.title->textAlignment = TextAlignment::Center;
    h.title->font = Font::system(20);
    h.back = Button::withType(ButtonType::Custom);
    h.back->setFrame(Rect(0, 0, 40, height - 1));
    h.back->setImage(Image::named("back1.png"));
    h.bar->addSubview(h.picture);
    h.bar->addSubview(h.title);
    h.bar->addSubview(h.back);
    return h;
}

void NoticeHeader::keepBackWithoutBar(View& root, const View& bar, const std::shared_ptr<Button>& back) {
    // Does nothing while the bar still has a superview, or when there is no button to move.
    if (bar.superview() || !back) return;
    back->removeFromSuperview();
    root.addSubview(back);
}

void NoticeHeader::stopPictures(std::initializer_list<std::shared_ptr<ImageView>> pictures) {
    for (const auto& picture : pictures)
        if (picture) ImageLoader::cancel(*picture);
}

}  // namespace tovimar
