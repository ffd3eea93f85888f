#include "common/ArabicFrame.h"

#include "platform/core/UserDefaults.h"

namespace tovimar {

platform::ui::Rect ArabicFrame::setSupportArabic(platform::ui::Rect frame, platform::ui::Rect superViewFrame) {
    auto lang = platform::UserDefaults::standard().stringForKey("lang");
    if (lang && *lang == "sa") frame.origin.x = superViewFrame.width() - (frame.x() + frame.width());
    return frame;
}

}  // namespace tovimar
