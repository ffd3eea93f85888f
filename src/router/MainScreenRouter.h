#pragma once
// The router: the main screen's decision on every navigation of the page web
// view and the website view. A "newtab:" link is opened in the system browser
// and may load; a URL whose scheme names a command runs that command (when its
// payload has the command's shape and the page that sends it may send it) and
// never loads; any other URL is not the router's, and the screen's default path
// decides. The same sender rule decides whether the page may call plugins.
//
// The main screen holds one and its navigation methods forward here. It keeps
// the last request that reached the decision and the router's state across
// commands; the commands reach the screen through the context the screen gives
// it (CommandContext), never through the screen's class.

#include <memory>
#include <optional>

#include "platform/ui/WebView.h"

namespace tovimar::router {

class CommandContext;
class RouterState;

class MainScreenRouter {
public:
    // `main` is the main screen's context, which lives as long as this router.
    explicit MainScreenRouter(CommandContext& main);
    ~MainScreenRouter();
    MainScreenRouter(const MainScreenRouter&) = delete;
    MainScreenRouter& operator=(const MainScreenRouter&) = delete;

    // True: the web view may load the request (a "newtab:" link, opened in the
    // system browser); false: a command URL, which never loads; no value: no
    // command, the default path decides. The debug log names the command,
    // never its payload.
    std::optional<bool> decide(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                               platform::ui::NavigationType type);
    // Whether `page` may call plugins: the sender rule's trust test of commands.
    bool pageMayCallPlugins(const platform::ui::WebView& page) const;

    // The last request that reached the command tests (new-tab links never do).
    const platform::ui::URLRequest& hostRequest() const { return hostRequest_; }
    // The router's state kept across commands.
    RouterState& state() { return *state_; }

private:
    CommandContext& main_;
    std::unique_ptr<RouterState> state_;
    platform::ui::URLRequest hostRequest_;
};

}  // namespace tovimar::router
