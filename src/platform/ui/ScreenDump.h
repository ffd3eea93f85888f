#pragma once
// A text dump of what is on screen: the key window's views, one line a view,
// indented by depth, then the alerts and action sheets shown over them. Each
// line gives the view's kind, frame, own state and look (colours, fonts,
// images, flags); a hidden or transparent view is shown without its subviews.

#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

std::string dumpView(const View& view, bool visibleOnly = true, int indent = 0);
std::string dumpScreen();

}  // namespace platform::ui
