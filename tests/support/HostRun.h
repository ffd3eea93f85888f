#pragma once
// Runs the host program (`tovimar`) as a user would, for end-to-end tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TestPaths.h"

namespace tovimar::test {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `s` as one word of a shell command line, in single quotes.
std::string quoted(const std::string& s);
// `tovimar <args>` with `input` on standard input.
HostRun runHostCommand(const std::string& args, const std::string& input);
// The same, run from `folder` (the test's own working folder when empty); a
// run still going after `limitSeconds` (when above 0) is killed, and ends
// with the exit code 137.
HostRun runHostCommandIn(const std::filesystem::path& folder, const std::string& args, const std::string& input,
                         double limitSeconds = 0);
// `tovimar run --virtual-clock --bundle BUNDLE --home HOME <extraArgs>` with the
// scenario on standard input.
HostRun runHostScenario(const std::filesystem::path& bundle, const std::filesystem::path& home,
                        const std::string& scenario, const std::string& extraArgs = "", double limitSeconds = 0);
// `tovimar <args>` with `input`, with the environment variables `environment`
// (name, value) set for the host alone; killed as runHostCommandIn says.
HostRun runHostCommandWith(const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& args, const std::string& input, double limitSeconds = 0);
// The sample bundle of the source tree.
std::filesystem::path sampleBundle();
// The `run` arguments of the sample bundle on the virtual clock with `home`.
std::string sampleRunArgs(const std::filesystem::path& home);
// Runs examples/NAME.scenario on `bundle` from the checkout root, as `make run`
// runs it (scenarios name their sample files from there), with `extraArgs`
// after the `run` options.
HostRun runExample(const std::string& name, const std::filesystem::path& home,
                   const std::filesystem::path& bundle = sampleBundle(), const std::string& extraArgs = "");
// The same, with the environment variables `environment` (name, value) set
// for the host alone.
HostRun runExampleWith(const std::vector<std::pair<std::string, std::string>>& environment, const std::string& name,
                       const std::filesystem::path& home, const std::filesystem::path& bundle = sampleBundle(),
                       const std::string& extraArgs = "");
// The run ended well and printed tests/fixtures/host/NAME.transcript.
void expectTranscript(const HostRun& run, const std::string& name);
// The host's `help` on the sample bundle lists each of `usages`.
void expectHelpLists(const std::vector<std::string>& usages);
// Each of `lines`, as the second line of a scenario on the sample bundle (after
// "wait 1"), ends the run with an error naming line 2 before the next line runs.
void expectSecondLinesFail(const std::vector<std::string>& lines);

// What the command of scenario line `line` printed itself each time the line
// ran (its lines that start with two blanks, up to the next scenario line),
// one text a run. The app's events the transcript shows meanwhile ("[ 1.0s]
// ...") are left out: they come when the app has them, before, between or
// after a command's own lines.
std::vector<std::string> outputOfLine(const std::string& transcript, const std::string& line);

inline bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

}  // namespace tovimar::test
