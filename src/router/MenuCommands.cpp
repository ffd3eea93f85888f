// The handler of the menu-screen command: `zopim` opens the in-app web page
// with the address and title the page names, both as sent.

#include "router/MenuCommands.h"

#include "menu/Websites.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router::menu {

namespace {

void zopim(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<Websites>("Websites");
    main.state().ws = screen;
    screen->webURL = command.field(0);
    screen->app_Name = command.field(1);
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    main.presentViewController(screen, true);
}

constexpr NamedHandler kHandlers[] = {
    {"zopim", &zopim},
};

}  // namespace

std::span<const NamedHandler> handlers() { return kHandlers; }

}  // namespace tovimar::router::menu
