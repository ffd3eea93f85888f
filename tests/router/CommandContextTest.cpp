// A command brings up its screen or sheet only through its context's
// `present`, whose hook keeps what the command keeps for it once it came up:
// the context hands out no way around it (neither the main screen as the
// platform knows it nor its view), so the compiler holds the rule.

#include <memory>

#include "router/CommandContext.h"

namespace tovimar::test {
namespace {

template <class Context>
concept HandsOutThePresenter = requires(Context& c) {
    c.presenter();
};
template <class Context>
concept HandsOutTheView = requires(Context& c) {
    c.view();
};
template <class Context>
concept Presents = requires(Context& c, std::shared_ptr<platform::ui::ViewController> screen,
                            std::shared_ptr<platform::ui::ActionSheet> sheet) {
    c.present(screen, true, [] {});
    c.present(sheet, [] {});
};

// The checks themselves tell a context that hands them out.
struct OpenContext {
    platform::ui::ViewController& presenter();
    std::shared_ptr<platform::ui::View> view();
};
static_assert(HandsOutThePresenter<OpenContext> && HandsOutTheView<OpenContext>);

static_assert(!HandsOutThePresenter<router::CommandContext>, "commands present through present() alone");
static_assert(!HandsOutTheView<router::CommandContext>, "no sheet is shown in the main screen's view by hand");
static_assert(Presents<router::CommandContext>);

}  // namespace
}  // namespace tovimar::test
