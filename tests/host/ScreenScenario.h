#pragma once
// Every registered scenario command ready to run in process (against the real
// app, and a screen of widgets presented over it).

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "support/TestApp.h"

namespace tovimar::test {

// A scenario with every registered command, which runs lines in process as
// the host does; what they print is kept in `out` and `err`.
struct HostScenario {
    HostScenario() { host::addRegisteredCommands(scenario); }
    bool run(const std::string& line) { return scenario.runLine(line); }

    std::ostringstream out, err;
    host::Scenario scenario{out, err};
};

// The app, and a scenario that runs lines against it.
struct AppScenario : HostScenario {
    TestApp app;
};

// The app as the host runs it (its waits held to the host's limits), and a
// scenario that runs lines against it; `relaunch` ends the app and the user
// launches it again on the same home.
struct HostedApp : HostScenario {
    explicit HostedApp(TestAppOptions options = {}) : app(std::move(options)) {
        host::setRunLoopLimits(app.env().runLoop());
    }
    void relaunch() {
        app.relaunch();
        host::setRunLoopLimits(app.env().runLoop());
    }
    TestApp app;
};

template <class Screen>
class ScreenScenarioTest : public ::testing::Test, protected AppScenario {
protected:
    void SetUp() override {
        screen = std::make_shared<Screen>();
        app.container().presentViewController(screen, false);
        app.runUntilIdle();
    }
    // The line fails, and its error says `message`.
    void expectFails(const std::string& line, const std::string& message) {
        err.str("");
        EXPECT_FALSE(run(line)) << line;
        EXPECT_NE(err.str().find(message), std::string::npos) << line << ": " << err.str();
    }

    std::shared_ptr<Screen> screen;
};

}  // namespace tovimar::test
