// A live run that finds no display says which display it tried, so that a
// user sees at once whether the variable is missing or names a server that is
// not there.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/WebEngine.h"
#include "support/HostRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

// A case's display variable: unset when empty.
std::optional<std::string> unlessEmpty(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional(value);
}

TEST(LiveDisplay, ARunThatFindsNoDisplayNamesTheDisplayItTried) {
    struct Case {
        std::string display, wayland;
        std::string error;
    };
    // No server listens on display 65000 (nor on a Wayland socket of that name).
    const std::vector<Case> cases = {
        {"", "", "GTK found no display: DISPLAY is not set"},
        {":65000", "", "GTK found no display at DISPLAY=:65000 "},
        {":65000", "tovimar-no-such-wayland", "at WAYLAND_DISPLAY=tovimar-no-such-wayland nor DISPLAY=:65000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir("tovimar-live-display");
        HostRun r;
        {
            ScopedVariable display("DISPLAY", unlessEmpty(c.display));
            ScopedVariable wayland("WAYLAND_DISPLAY", unlessEmpty(c.wayland));
            r = runHostCommand(sampleRunArgs(dir / "home") + " --engine " + platform::ui::kLiveWebEngine, "show\n");
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(contains(r.err, "tovimar: the webkit engine cannot start: ")) << r.err;
        EXPECT_TRUE(contains(r.err, c.error)) << r.err;
    }
}

}  // namespace
}  // namespace tovimar::test
