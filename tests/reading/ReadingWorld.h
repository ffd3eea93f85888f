#pragma once
// A running app's world for the reading engine: a scratch environment on the
// virtual clock, with shortcuts to Documents and the alerts shown.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {

class ReadingWorld {
public:
    platform::Environment& env() { return scratch_.env(); }
    std::filesystem::path documents() { return env().sandbox().documents(); }
    // Runs what the main thread was handed (callbacks of the parser's queue).
    void settle() { env().runLoop().runUntilIdle(); }
    // Alerts shown so far, as "Title | Message | [buttons]".
    std::vector<std::string> alerts() { return env().recorder().texts("alert"); }

private:
    ScratchEnvironment scratch_;
};

}  // namespace tovimar::test
