#pragma once
// Right-to-left placement of a menu view against the view it sits in.

#include "common/ArabicFrame.h"
#include "platform/ui/View.h"

namespace tovimar::menu {

// A view measured against its superview's frame; a view without one against a zero frame.
inline void mirrorInSuperview(platform::ui::View& view) {
    view.setFrame(ArabicFrame::setSupportArabic(
        view.frame(), view.superview() ? view.superview()->frame() : platform::ui::Rect()));
}

}  // namespace tovimar::menu
