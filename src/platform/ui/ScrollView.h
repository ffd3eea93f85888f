#pragma once
// Scroll views: content size, offset, insets, paging and zoom limits.

#include <functional>

#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView : public View {
public:
    using View::View;
    std::string kind() const override { return "ScrollView"; }
    Size contentSize;
    Point contentOffset;
    EdgeInsets contentInset;
    bool bounces = true;
    bool pagingEnabled = false;
    bool scrollEnabled = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    double zoomScale = 1, minimumZoomScale = 1, maximumZoomScale = 1;
    // Called after the offset changes by a user's scroll (see scrollTo).
    std::function<void()> onScroll;
    void scrollTo(const Point& offset);
};

}  // namespace platform::ui
