#pragma once
// Right-to-left layout of bar items: with the user-defaults key `lang` set to
// "sa", a frame is mirrored inside its superview; otherwise it stays as laid out.

#include "platform/ui/Geometry.h"

namespace platform::ui {
class View;
}

namespace tovimar {

class ArabicFrame {
public:
    // `frame` mirrored across the width of `superViewFrame` when `lang` is exactly
    // "sa" (x becomes superview width - (x + width)); the superview's origin is
    // not used. Applying it twice gives the frame back.
    static platform::ui::Rect setSupportArabic(platform::ui::Rect frame, platform::ui::Rect superViewFrame);
    // The same applied to `view`'s own frame, measured against its superview's
    // frame (a view without one against a zero frame).
    static void mirrorInSuperview(platform::ui::View& view);
};

}  // namespace tovimar
