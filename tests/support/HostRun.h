#pragma once
// Runs the host program (`tovimar`) as a user would, for end-to-end tests.

#include <filesystem>
#include <string>

#include "support/TestPaths.h"

namespace tovimar::test {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `tovimar <args>` with `input` on standard input.
HostRun runHostCommand(const std::string& args, const std::string& input);
// `tovimar run --virtual-clock --bundle BUNDLE --home HOME <extraArgs>` with the
// scenario on standard input.
HostRun runHostScenario(const std::filesystem::path& bundle, const std::filesystem::path& home,
                        const std::string& scenario, const std::string& extraArgs = "");
// The sample bundle of the source tree.
std::filesystem::path sampleBundle();

inline bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

}  // namespace tovimar::test
