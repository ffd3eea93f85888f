/*
 * Runs the host binary through the shell for end-to-end tests. Each entry point builds an argument
 * string and hands it to runHost, along with an optional environment prefix and time limit.
 * runHost writes the input to a temporary folder, redirects standard input, output and error
 * through files there, and reads both outputs back. The scenario helpers all build the same `run
 * --virtual-clock --bundle ... --home ...` words. expectTranscript and outputOfLine check what a
 * run printed, and expectHelpLists and expectSecondLinesFail each run short scenarios against a
 * new home.
 */
#include "support/HostRun.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/text/TextPieces.h"
#include "support/TempFiles.h"

namespace tovimar::test {

// A quote inside the text closes the quoting, adds an escaped quote and reopens it, so it's
// becomes 'it'\''s', which the shell reads back as one word.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

namespace {

// `tovimar <args>` run from `folder` with `input`, `environment` ("NAME=value"
// words, or nothing) set for it alone.
HostRun runHost(const std::filesystem::path& folder, const std::string& environment, const std::string& args,
                const std::string& input, double limitSeconds) {
    TempDir dir("tovimar-host-run");
    writeFile(dir.path() / "in.txt", input);
    // The KILL signal cannot be caught, so timeout ends a run past the limit with 137 (128 plus
    // the signal's number). std::to_string(2.5) gives "2.500000", a duration in seconds.
    std::string limit = limitSeconds > 0 ? "timeout -s KILL " + std::to_string(limitSeconds) + " " : "";
    // The environment words come first, so the shell sets them for this command alone. The
    // binary's path is quoted here, but `args` goes in as it stands, so callers quote their own
    // words (as the helpers below do with quoted()).
    std::string cmd = environment + limit + quoted(TOVIMAR_HOST_BINARY) + " " + args + " < " +
                      quoted((dir.path() / "in.txt").string()) + " > " + quoted((dir.path() / "out.txt").string()) +
                      " 2> " + quoted((dir.path() / "err.txt").string());
    // Joined with && so that a folder that cannot be entered runs nothing and the shell reports a
    // non-zero exit.
    if (!folder.empty()) cmd = "cd " + quoted(folder.string()) + " && " + cmd;
    HostRun r;
    int status = std::system(cmd.c_str());
    // Only a shell that ended by a signal gives -1. A run killed through timeout still shows as
    // exit code 137, since the shell itself exits normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFileOrEmpty(dir.path() / "out.txt");
    r.err = readFileOrEmpty(dir.path() / "err.txt");
    return r;
}

// "NAME=value " words that set `environment` for one command.
std::string environmentWords(const std::vector<std::pair<std::string, std::string>>& environment) {
    std::string words;
    // Each value is quoted, so a value with blanks or quotes stays one word; names go in as they
    // are.
    for (const auto& [name, value] : environment) words += name + "=" + quoted(value) + " ";
    return words;
}

}  // namespace

HostRun runHostCommandIn(const std::filesystem::path& folder, const std::string& args, const std::string& input,
                         double limitSeconds) {
    return runHost(folder, "", args, input, limitSeconds);
}

HostRun runHostCommand(const std::string& args, const std::string& input) { return runHostCommandIn({}, args, input); }

std::string sampleRunArgs(const std::filesystem::path& home) {
    return "run --virtual-clock --bundle " + quoted(sampleBundle().string()) + " --home " + quoted(home.string());
}

HostRun runExample(const std::string& name, const std::filesystem::path& home, const std::filesystem::path& bundle,
                   const std::string& extraArgs) {
    return runExampleWith({}, name, home, bundle, extraArgs);
}

HostRun runExampleWith(const std::vector<std::pair<std::string, std::string>>& environment, const std::string& name,
                       const std::filesystem::path& home, const std::filesystem::path& bundle,
                       const std::string& extraArgs) {
    // The scenario comes from the source tree, not from `bundle`. A missing file gives an empty
    // script, which the expectation below flags but which still runs.
    std::string script = readFileOrEmpty(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / (name + ".scenario"));
    EXPECT_FALSE(script.empty()) << "no scenario " << name;
    std::string args = "run --virtual-clock --bundle " + quoted(bundle.string()) + " --home " + quoted(home.string());
    if (!extraArgs.empty()) args += " " + extraArgs;
    // No time limit, and the source root as working folder, so paths named in the scenario resolve
    // from there.
    return runHost(TOVIMAR_SOURCE_DIR, environmentWords(environment), args, script, 0);
}

void expectTranscript(const HostRun& run, const std::string& name) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto file = std::filesystem::path(TOVIMAR_FIXTURES_DIR) / "host" / (name + ".transcript");
    // TOVIMAR_WRITE_TRANSCRIPTS=1 writes what the run printed as the expected
    // transcript (after a change meant to alter it; read the diff before committing).
    if (const char* write = std::getenv("TOVIMAR_WRITE_TRANSCRIPTS"); write && std::string(write) == "1")
        std::ofstream(file, std::ios::binary) << run.out;
    std::string expected = readFileOrEmpty(file);
    EXPECT_EQ(run.out, expected) << "actual transcript:\n" << run.out;
}

HostRun runHostScenario(const std::filesystem::path& bundle, const std::filesystem::path& home,
                        const std::string& scenario, const std::string& extraArgs, double limitSeconds) {
    std::string args = "run --virtual-clock --bundle " + quoted(bundle.string()) + " --home " + quoted(home.string());
    if (!extraArgs.empty()) args += " " + extraArgs;
    return runHostCommandIn({}, args, scenario, limitSeconds);
}

HostRun runHostCommandWith(const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& args, const std::string& input, double limitSeconds) {
    return runHost({}, environmentWords(environment), args, input, limitSeconds);
}

std::vector<std::string> outputOfLine(const std::string& transcript, const std::string& line) {
    std::vector<std::string> outputs;
    bool inLine = false;
    // Lines starting with "> " are scenario lines. One equal to `line` opens a new output, and any
    // other closes the current one, so a line that ran three times gives three texts.
    for (std::string_view text : platform::splitKeepingEmpty(transcript, "\n")) {
        if (text.starts_with("> ")) {
            inLine = text.substr(2) == line;
            if (inLine) outputs.emplace_back();
        } else if (inLine && text.starts_with("  ")) {
            outputs.back().append(text).append("\n");
        }
    }
    return outputs;
}

std::filesystem::path sampleBundle() { return std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle"; }

void expectHelpLists(const std::vector<std::string>& usages) {
    TempDir home("tovimar-host-home");
    // A new home for each call, so nothing left by other tests changes what help prints.
    HostRun help = runHostScenario(sampleBundle(), home.path(), "help\nquit\n");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const auto& usage : usages) EXPECT_TRUE(contains(help.out, usage)) << usage;
}

void expectSecondLinesFail(const std::vector<std::string>& lines) {
    TempDir home("tovimar-host-home");
    for (const auto& line : lines) {
        // "wait 1" makes the tested line the scenario's second. The trailing "show" must not be
        // echoed, which shows the run stopped at the bad line. All lines share one home.
        HostRun r = runHostScenario(sampleBundle(), home.path(), "wait 1\n" + line + "\nshow\n");
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_TRUE(contains(r.err, "line 2: ")) << line << ": " << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << line;
    }
}

}  // namespace tovimar::test
