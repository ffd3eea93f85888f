// Scenario commands for the photo screens: the user's answer to the photo
// editor, a tap on an item of the tab bar in front, and a picture left in the
// app's Documents folder (as a downloaded newsstand edition leaves its pages).

#include <filesystem>
#include <string>

#include "host/Host.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/PhotoEditor.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

bool editor(Scenario& s, const Arguments& args) {
    settle();
    const std::string word = args.text();
    if (word != "done" && word != "cancel") {
        s.fail("editor needs done or cancel");
        return false;
    }
    auto shown = PhotoEditorViewController::visibleEditor();
    if (!shown) {
        s.fail("no photo editor is shown");
        return false;
    }
    if (!(word == "done" ? shown->done() : shown->cancel())) {
        s.fail("the photo editor does not take '" + shownInError(word) + "'");
        return false;
    }
    settle();
    return true;
}

// The visible tab bar under `root`, topmost first.
TabBar* visibleTabBar(View& root) {
    if (root.hidden() || root.alpha() <= 0) return nullptr;
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (TabBar* found = visibleTabBar(**it)) return found;
    return dynamic_cast<TabBar*>(&root);
}

bool tab(Scenario& s, const Arguments& args) {
    settle();
    const std::string item = args.text();
    Window* window = Application::shared().keyWindow();
    TabBar* bar = window ? visibleTabBar(*window) : nullptr;
    if (!bar) {
        s.fail("no tab bar is shown");
        return false;
    }
    if (item.empty() || !bar->tapItem(item)) {
        s.fail("the tab bar has no item '" + shownInError(item) + "'");
        return false;
    }
    settle();
    return true;
}

bool document(Scenario& s, const Arguments& args) {
    const std::string& from = args[0];
    const std::string& to = args[1];
    auto target = platform::resolveInside(platform::Sandbox::current().documents(), to);
    std::error_code ec;
    if (args.size() != 2 || !std::filesystem::is_regular_file(from, ec) || !target) {
        s.fail("document needs a file, then a path inside Documents");
        return false;
    }
    // The file arrives from outside the app, as the download line's does: a
    // storage fault of the app's is not the download's.
    if (!platform::files::arriveAsCopy(from, *target)) {
        s.fail("document could not write Documents/" + shownInError(to));
        return false;
    }
    s.out() << "  Documents/" << to << " written\n";
    return true;
}

const HostCommands registration{
    {"editor", "editor done|cancel        the user finishes or cancels the photo editor", &editor},
    {"tab", "tab TITLE                 tap the item TITLE of the tab bar in front", &tab},
    {"document", "document FILE PATH        FILE is copied to Documents/PATH (as a download leaves it)", &document},
};

}  // namespace

}  // namespace tovimar::host
