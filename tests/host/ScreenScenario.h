#pragma once
// The real app with every registered scenario command ready to run against it
// in process, and a screen of widgets presented over it.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "support/TestApp.h"

namespace tovimar::test {

// The app, and a scenario that runs lines against it as the host does.
struct AppScenario {
    AppScenario() { host::addRegisteredCommands(scenario); }
    bool run(const std::string& line) { return scenario.runLine(line); }

    TestApp app;
    std::ostringstream out, err;
    host::Scenario scenario{out, err};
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
