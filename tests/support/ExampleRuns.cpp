#include "support/ExampleRuns.h"

namespace tovimar::test {

const std::vector<ExampleScenario>& exampleScenarios() {
    static const std::vector<ExampleScenario> list = {
        {"ads", "ads-bundle", "", false},
        {"audio", "bundle", "", false},
        {"feed-labels", "bundle", "", false},
        {"feeds", "bundle", "", false},
        {"maps", "bundle", "", false},
        {"menu", "bundle", "", false},
        {"notices", "notices-bundle", "", false},
        {"notices-leave", "notices-bundle", "", false},
        {"notices-over-work", "notices-bundle", "", false},
        {"notices-return", "notices-bundle", "notices-leave", false},
        {"notices-screens", "notices-bundle", "", false},
        {"outside-services", "bundle", "", true},
        {"payments", "bundle", "", true},
        {"photos", "bundle", "", false},
        {"plugins", "bundle", "", false},
        {"reading", "bundle", "", true},
        {"reading-journeys", "bundle", "", true},
        {"recorders", "bundle", "", false},
        {"recorders-leave", "bundle", "", false},
        {"recorders-return", "bundle", "recorders-leave", false},
        {"sharing", "bundle", "", false},
        {"start", "bundle", "", false},
        {"website", "bundle", "", true},
    };
    return list;
}

}  // namespace tovimar::test
