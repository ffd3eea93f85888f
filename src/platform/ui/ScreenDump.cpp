/*
 * Renders a view tree as indented text, two spaces per depth level. dumpScreen appends one line
 * each for visible alerts, action sheets and document-interaction menus after the key window's
 * tree. It returns an empty string when no environment is current.
 */
#include "platform/ui/ScreenDump.h"

#include "platform/core/Environment.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentInteraction.h"

namespace platform::ui {

std::string dumpView(const View& view, bool visibleOnly, int indent) {
    std::string out(static_cast<std::size_t>(indent) * 2, ' ');
    out += view.describe() + "\n";
    // A hidden or transparent view is one line (it says so): nothing inside it shows.
    if (visibleOnly && (view.hidden() || view.alpha() <= 0)) return out;
    // Each child recurses one level deeper, so its line and everything under it sit two more
    // spaces in.
    for (const auto& child : view.subviews()) out += dumpView(*child, visibleOnly, indent + 1);
    return out;
}

std::string dumpScreen() {
    if (!Environment::hasCurrent()) return "";
    Application& app = Application::shared();
    std::string out;
    if (Window* w = app.keyWindow()) out += dumpView(*w, true, 0);
    for (const auto& a : app.visibleAlerts()) out += "Alert: " + a->describe() + "\n";
    for (const auto& s : app.visibleActionSheets()) out += "ActionSheet: " + s->describe() + "\n";
    for (const auto& m : DocumentInteractionController::visibleMenus()) out += "OpenInMenu: " + m->describe() + "\n";
    return out;
}

}  // namespace platform::ui
