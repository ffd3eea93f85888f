#include "platform/ui/ScrollView.h"

namespace platform::ui {

// ---- ScrollView ---------------------------------------------------------------

void ScrollView::scrollTo(const Point& offset) {
    contentOffset = offset;
    if (onScroll) onScroll();
}

}  // namespace platform::ui
