#pragma once
// A screen of widgets presented over the real app, with every registered
// scenario command ready to run against it in process.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "support/TestApp.h"

namespace tovimar::test {

template <class Screen>
class ScreenScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<Screen>();
        app.container().presentViewController(screen, false);
        app.runUntilIdle();
        host::addRegisteredCommands(scenario);
    }
    bool run(const std::string& line) { return scenario.runLine(line); }
    // The line fails, and its error says `message`.
    void expectFails(const std::string& line, const std::string& message) {
        err.str("");
        EXPECT_FALSE(run(line)) << line;
        EXPECT_NE(err.str().find(message), std::string::npos) << line << ": " << err.str();
    }

    TestApp app;
    std::ostringstream out, err;
    host::Scenario scenario{out, err};
    std::shared_ptr<Screen> screen;
};

}  // namespace tovimar::test
