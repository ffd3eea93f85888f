/*
 * Mirrors a frame horizontally inside its superview when the stored language is "sa"; for example,
 * x 10 and width 50 in a 320-wide superview become x 260 (320 - 60).
 */
#include "common/ArabicFrame.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/View.h"

namespace tovimar {

platform::ui::Rect ArabicFrame::setSupportArabic(platform::ui::Rect frame, platform::ui::Rect superViewFrame) {
    auto lang = platform::UserDefaults::standard().stringForKey("lang");
    if (lang && *lang == "sa") frame.origin.x = superViewFrame.width() - (frame.x() + frame.width());
    return frame;
}

void ArabicFrame::mirrorInSuperview(platform::ui::View& view) {
    view.setFrame(setSupportArabic(view.frame(), view.superview() ? view.superview()->frame() : platform::ui::Rect()));
}

}  // namespace tovimar
