#pragma once
// Waiting on a running test app, and the alerts it shows.

#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/TestApp.h"

namespace tovimar::test {

// Runs the main loop until `done` (answers of loopback servers arrive on it).
template <class Done>
bool waitFor(TestApp& t, Done done, double realSeconds = 10) {
    return t.env().runLoop().runUntil([&] { return static_cast<bool>(done()); }, realSeconds);
}

// The titles of the alerts on screen, oldest first.
inline std::vector<std::string> alertTitles(TestApp& t) {
    std::vector<std::string> out;
    for (const auto& a : t.application().visibleAlerts()) out.push_back(a->title);
    return out;
}

}  // namespace tovimar::test
