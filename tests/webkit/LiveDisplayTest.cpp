// A live run that finds no display says which display it tried, so that a
// user sees at once whether the variable is missing or names a server that is
// not there.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/WebEngine.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

// The display variables as a case sets them (unset when empty) while it lives.
class DisplayVariables {
public:
    DisplayVariables(const std::string& display, const std::string& wayland) {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
    }
    ~DisplayVariables() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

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
            DisplayVariables variables(c.display, c.wayland);
            r = runHostCommand(sampleRunArgs(dir / "home") + " --engine " + platform::ui::kLiveWebEngine, "show\n");
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(contains(r.err, "tovimar: the webkit engine cannot start: ")) << r.err;
        EXPECT_TRUE(contains(r.err, c.error)) << r.err;
    }
}

}  // namespace
}  // namespace tovimar::test
