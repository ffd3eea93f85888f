#pragma once
// Waiting on a running test app, and the alerts it shows.

#include <string>
#include <vector>

#include "platform/net/Http.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/TestApp.h"

namespace tovimar::test {

// Runs the main loop until `done` (answers of loopback servers arrive on it).
template <class Done>
bool waitFor(TestApp& t, Done done, double realSeconds = 10) {
    return t.env().runLoop().runUntil([&] { return static_cast<bool>(done()); }, realSeconds);
}

// Runs what is due, the run loop waiting (in real time, at most `realSeconds`
// each time) for the asynchronous exchanges under way to come back and running
// their answers, and those of the exchanges the answers start, until none is
// left. A background wait the caller set is put back after. True when no
// exchange is left under way.
inline bool settleFetches(TestApp& t, double realSeconds = 10) {
    auto& loop = t.env().runLoop();
    auto previous = loop.backgroundWait();
    loop.setBackgroundWait([realSeconds] { platform::HttpClient::waitForAll(realSeconds); });
    t.runUntilIdle();
    loop.setBackgroundWait(std::move(previous));
    return platform::HttpClient::inFlight() == 0;
}

// The titles of the alerts on screen, oldest first.
inline std::vector<std::string> alertTitles(TestApp& t) {
    std::vector<std::string> out;
    for (const auto& a : t.application().visibleAlerts()) out.push_back(a->title);
    return out;
}

}  // namespace tovimar::test
