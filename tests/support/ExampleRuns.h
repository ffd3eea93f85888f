#pragma once
// The example scenarios (examples/*.scenario) with the bundle each runs on,
// for tests that run all of them under one condition more (a locale, a
// scratch home).

#include <ostream>
#include <string>
#include <vector>

namespace tovimar::test {

struct ExampleScenario {
    std::string name;
    std::string bundle;  // below examples/
    // The scenario run before it on the same home, when it goes on from one.
    std::string after;
    // Its page calls on the live engine are not the recording engine's: the
    // real layout counts the reader's pages, or its pages are outside sites.
    bool liveCallsDiffer = false;
};

// Every example, in name order; a test checks that none of examples/ is missing.
const std::vector<ExampleScenario>& exampleScenarios();

inline void PrintTo(const ExampleScenario& e, std::ostream* out) { *out << e.name; }

}  // namespace tovimar::test
