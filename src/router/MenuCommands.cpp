// The handler of the menu-screen command: `zopim` opens the in-app web page
// with the address and title the page names, both as sent.

#include "router/MenuCommands.h"

#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router::menu {

namespace {

void zopim(CommandContext& main, const CommandRequest& command) {
    auto launch = parseZopim(command.parsed);
    if (!launch) return;
    auto screen = std::make_shared<Websites>(std::move(*launch));
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    // The router keeps the last page that came up (`ws`) after it closes, so
    // the blank page its Back loads still ends; a page refused under a cover
    // leaves the one kept before.
    main.present(screen, true, [&main, screen] { main.state().replace(screen); });
}

constexpr NamedHandler kHandlers[] = {
    {"zopim", &zopim},
};

}  // namespace

std::span<const NamedHandler> handlers() { return kHandlers; }

std::optional<Websites::Launch> parseZopim(const ParsedCommand& parsed) {
    if (parsed.fields.size() < 2) return std::nullopt;
    Websites::Launch launch;
    launch.webURL = parsed.fields[0];
    launch.app_Name = parsed.fields[1];
    return launch;
}

}  // namespace tovimar::router::menu
