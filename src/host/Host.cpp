#include "host/Host.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "app/main.h"
#include "platform/services/Device.h"
#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Application.h"

namespace tovimar::host {

namespace {

std::vector<std::function<void(Scenario&)>>& registrations() {
    static std::vector<std::function<void(Scenario&)>> list;
    return list;
}

std::vector<std::pair<std::string, std::string>>& transcriptAliases() {
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string shortenPaths(std::string text, const std::string& bundle, const std::string& home) {
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        if (from.empty()) return;
        for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    };
    replaceAll(bundle, "<bundle>");
    replaceAll(home, "<home>");
    return text;
}

void addTranscriptAlias(const std::string& from, const std::string& to) {
    if (!from.empty()) transcriptAliases().emplace_back(from, to);
}

HostCommands::HostCommands(std::function<void(Scenario&)> add) { registrations().push_back(std::move(add)); }

std::filesystem::path defaultHome(const std::filesystem::path& bundle) {
    platform::Bundle b(bundle);
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return base / "tovimar" / b.bundleIdentifier();
}

Scenario::Scenario(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void Scenario::addCommand(const std::string& name, const std::string& usage, Command command) {
    commands_[name] = Entry{usage, std::move(command)};
}

std::string Scenario::help() const {
    std::ostringstream ss;
    for (const auto& [name, entry] : commands_) ss << "  " << entry.usage << "\n";
    return ss.str();
}

void Scenario::fail(const std::string& message) {
    err_ << "tovimar: line " << lineNumber_ << ": " << message << std::endl;
}

bool Scenario::runLine(const std::string& raw) {
    ++lineNumber_;
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    auto space = line.find_first_of(" \t");
    std::string name = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        fail("unknown command '" + name + "' (try 'help')");
        return false;
    }
    out_ << "> " << line << "\n";
    return it->second.command(rest);
}

int Scenario::run(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        if (!runLine(line)) return 1;
        out_.flush();
    }
    return 0;
}

int runHost(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (options.bundle.empty() || !fs::is_directory(options.bundle, ec)) {
        err << "tovimar: no app bundle at '" << options.bundle.string() << "'" << std::endl;
        return 2;
    }
    if (!platform::Device::hasProfile(options.device)) {
        err << "tovimar: unknown device '" << options.device << "'; known devices:";
        for (const auto& n : platform::Device::profileNames()) err << " " << n;
        err << std::endl;
        return 2;
    }
    platform::EnvironmentOptions envOptions;
    envOptions.bundle = options.bundle;
    envOptions.home = options.home.empty() ? defaultHome(options.bundle) : options.home;
    envOptions.device = options.device;
    envOptions.clock = options.virtualClock ? platform::RunLoop::ClockKind::Virtual : platform::RunLoop::ClockKind::Real;
    platform::Environment env(envOptions);

    // The transcript: every recorded event, as it happens. Paths of the bundle and
    // the sandbox are shown as <bundle> and <home>, so transcripts compare across machines.
    std::string bundlePrefix = env.bundle().root().string();
    std::string homePrefix = env.sandbox().home().string();
    env.recorder().setListener([&out, bundlePrefix, homePrefix](const platform::Event& e) {
        std::string text = shortenPaths(e.text, bundlePrefix, homePrefix);
        for (const auto& [from, to] : transcriptAliases())
            for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
                text.replace(pos, from.size(), to);
        out << "[" << std::fixed << std::setprecision(1) << std::setw(6) << e.time << "s] " << std::left
            << std::setw(8) << e.kind << std::right << " " << text << "\n";
    });
    int exitCode = 0;
    bool crashed = false;
    platform::setTerminationAction([&] {
        crashed = true;
        err << "tovimar: the app ended on an uncaught exception" << std::endl;
        env.runLoop().stop();
    });

    transcriptAliases().clear();
    Scenario scenario(out, err);
    addStandardCommands(scenario);
    for (auto& add : registrations()) add(scenario);

    platform::ui::setApplicationDriver([&](platform::ui::Application&) {
        env.runLoop().runUntilIdle();
        int code = scenario.run(in);
        return code;
    });
    char arg0[] = "tovimar";
    char* argv[] = {arg0, nullptr};
    exitCode = tovimar::appMain(1, argv);
    platform::ui::setApplicationDriver(nullptr);
    platform::setTerminationAction(nullptr);
    env.recorder().setListener(nullptr);
    out.flush();
    if (crashed) return 3;
    return exitCode;
}

}  // namespace tovimar::host
