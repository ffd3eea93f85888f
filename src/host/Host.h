#pragma once
// The host: runs an app bundle headless. It launches the app as the platform
// would, then reads scenario lines (navigate, wait, show, tap, rotate, push...)
// and prints a transcript of what a user would see.

#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tovimar::host {

struct HostOptions {
    std::filesystem::path bundle;
    std::filesystem::path home;      // empty: a folder per bundle identifier in the user's data folder
    std::string device = "iphone6";
    std::filesystem::path script;    // empty: standard input
    bool virtualClock = false;       // waits move a virtual clock instead of real time
};

// The folder the app's sandbox lives in when no --home is given.
std::filesystem::path defaultHome(const std::filesystem::path& bundle);

class Scenario {
public:
    Scenario(std::ostream& out, std::ostream& err);
    // A scenario command: the words after the name, the whole rest of the line.
    using Command = std::function<bool(const std::string& rest)>;
    // Adds or replaces a command (subsystems add their own: push, token, scan...).
    void addCommand(const std::string& name, const std::string& usage, Command command);
    // Runs lines until "quit" or the end of input. Returns the exit code.
    int run(std::istream& in);
    // Runs one line; false when it failed (the error is printed).
    bool runLine(const std::string& line);
    std::string help() const;
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    void fail(const std::string& message);

private:
    struct Entry {
        std::string usage;
        Command command;
    };
    std::map<std::string, Entry> commands_;
    std::ostream& out_;
    std::ostream& err_;
    bool quit_ = false;
    int lineNumber_ = 0;
};

// Launches the app from `options` and runs the scenario from `in`.
int runHost(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// Replaces the bundle's and the sandbox's folder paths in `text` by <bundle> and <home>.
std::string shortenPaths(std::string text, const std::string& bundle, const std::string& home);

// From now until the next run, the transcript shows `from` as `to` (a loopback
// server's address as the settings key it stands for).
void addTranscriptAlias(const std::string& from, const std::string& to);

// Registers the scenario commands every app has (navigate, wait, show, tap...).
void addStandardCommands(Scenario& scenario);

}  // namespace tovimar::host

namespace tovimar::host {

// Subsystems' scenario commands register themselves with a static
// HostCommands object in their own file under src/host.
struct HostCommands {
    explicit HostCommands(std::function<void(Scenario&)> add);
};

}  // namespace tovimar::host
