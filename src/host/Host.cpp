#include "host/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/AppDelegate.h"
#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/AudioPlayerItem.h"
#include "platform/net/Http.h"
#include "platform/services/Device.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebContainer.h"

namespace tovimar::host {

namespace {

std::vector<HostCommand>& registrations() {
    static std::vector<HostCommand> list;
    return list;
}

// The addresses of the loopback servers a run started, each with the name the
// transcript shows for it: one list per running app, so a run (or a test that
// runs scenario lines in its own process) starts with none.
using Aliases = std::vector<std::pair<std::string, std::string>>;
struct TranscriptAliases {
    Aliases list;
};

const Aliases& transcriptAliases() {
    static const Aliases none;
    return platform::Environment::hasCurrent() ? platform::Environment::current().service<TranscriptAliases>().list
                                               : none;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The scenario whose line runs now, for warnings of the helpers the lines share.
Scenario*& runningScenario() {
    static Scenario* running = nullptr;
    return running;
}

// The error stream of the run under way, for warnings given when no line runs;
// standard error outside a run.
std::ostream*& runErrors() {
    static std::ostream* errors = nullptr;
    return errors;
}

std::string gaveUpWaitingAfter(const std::string& after, const std::string& what) {
    return "gave up waiting after " + after + " for " + what + "; the run goes on";
}

double realNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The moment (in realNow() seconds) by which the line running now is done
// waiting for work off the main thread; none outside a line.
std::optional<double>& waitsEnd() {
    static std::optional<double> end;
    return end;
}

// While it lives, the host's waits share settleLimit() from its start: each
// scenario line opens one, and so does a settle outside any line.
class WaitWindow {
public:
    WaitWindow() : outer_(std::exchange(waitsEnd(), realNow() + settleLimit())) {}
    ~WaitWindow() { waitsEnd() = outer_; }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

private:
    std::optional<double> outer_;
};

// The quoting rule of `Arguments` and the folders a line can name, as `help` shows them.
constexpr const char* kLineRulesHelp =
    "Quoting: a word in double quotes keeps its blanks, as in  tap alert \"Remind me later \"\n"
    "  (inside the quotes \\\" is a quote and \\\\ a backslash); several words are taken as written.\n"
    "Folders: <home> in a line is the app's home (--home; by default $XDG_DATA_HOME/tovimar/BUNDLE-IDENTIFIER or\n"
    "  ~/.local/share/tovimar/BUNDLE-IDENTIFIER) and <bundle> its bundle, so 'picture <home>/screen.png' writes\n"
    "  screen.png into the home; a file named without them is taken from the folder the host was started in.\n"
    "Waiting: a line waits for the app's work under way (network exchanges, media loads, the live engine's pages)\n"
    "  at most host.settleSeconds of real time in all (below), then warns and goes on; on the virtual clock a\n"
    "  'wait' runs the app's timers for at most that long too. Settings: the environment\n"
    "  (TOVIMAR_HOST_SETTLESECONDS=5) or Library/settings.json in the home ({\"host.settleSeconds\": \"5\"}).\n"
    "Settings that are numbers, as KEY = STANDARD (RANGE): what it sets. A value outside its range counts as\n"
    "  the end of the range it passed, one that is not a number as unset; the host says so as the app starts.\n";

}  // namespace

std::optional<Arguments> Arguments::parse(std::string_view text, std::string* error) {
    Arguments args;
    args.line_ = std::string(text);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && isBlank(text[i])) ++i;
        if (i >= n) break;
        const std::size_t begin = i;
        if (text[i] == '"') {
            std::string value;
            std::size_t j = i + 1;
            for (; j < n && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < n && (text[j + 1] == '"' || text[j + 1] == '\\')) ++j;
                value += text[j];
            }
            if (j >= n) {
                if (error) *error = "a quoted text has no closing quote";
                return std::nullopt;
            }
            if (j + 1 == n || isBlank(text[j + 1])) {
                args.words_.push_back({std::move(value), begin, j + 1});
                i = j + 1;
                continue;
            }
            // The closing quote does not end the word: the word is taken as written.
        }
        std::size_t end = i;
        while (end < n && !isBlank(text[end])) ++end;
        args.words_.push_back({std::string(text.substr(begin, end - begin)), begin, end});
        i = end;
    }
    return args;
}

const std::string& Arguments::operator[](std::size_t i) const {
    static const std::string none;
    return i < words_.size() ? words_[i].value : none;
}

std::string Arguments::text(std::size_t first, std::size_t last) const {
    last = std::min(last, words_.size());
    if (first >= last) return "";
    if (last - first == 1) return words_[first].value;
    return line_.substr(words_[first].begin, words_[last - 1].end - words_[first].begin);
}

std::string shortenPaths(std::string text, const std::string& bundle, const std::string& home) {
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        if (from.empty()) return;
        for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    };
    replaceAll(bundle, "<bundle>");
    replaceAll(home, "<home>");
    for (const auto& [from, to] : transcriptAliases()) replaceAll(from, to);
    return text;
}

void addTranscriptAlias(const std::string& from, const std::string& to) {
    if (!from.empty()) platform::Environment::current().service<TranscriptAliases>().list.emplace_back(from, to);
}

std::string expandTranscriptAliases(std::string text) {
    // The first alias of a name is the whole address (scheme and host).
    std::vector<std::string> done;
    for (const auto& [from, to] : transcriptAliases()) {
        if (std::find(done.begin(), done.end(), to) != done.end()) continue;
        done.push_back(to);
        for (auto pos = text.find(to); pos != std::string::npos; pos = text.find(to, pos + from.size()))
            text.replace(pos, to.size(), from);
    }
    return text;
}

HostCommands::HostCommands(std::initializer_list<HostCommand> commands) {
    registrations().insert(registrations().end(), commands.begin(), commands.end());
}

void addRegisteredCommands(Scenario& scenario) {
    for (const HostCommand& c : registrations()) scenario.addCommand(std::string(c.name), std::string(c.usage), c.run);
}

double settleLimit() { return platform::Settings::number(kSettleLimitKey); }

double waitTimeLeft() { return waitsEnd() ? std::max(0.0, *waitsEnd() - realNow()) : settleLimit(); }

void setRunLoopLimits(platform::RunLoop& loop) {
    // No line is held for good by calls that keep falling due at one moment.
    loop.setMomentLimit(settleLimit());
    // The loop's waits for work on other threads (a live engine's pages, a
    // decoder) take what is left of the line's time, as the host's own do.
    loop.setWaitLimit(waitTimeLeft);
    // On the virtual clock, the app's network exchanges end before time moves
    // on, so what they bring shows at the moment they were started. The loop
    // waits for them whenever nothing else is due now, within what is left of
    // the line's time, so an exchange held past it holds the line no longer.
    if (loop.clockKind() == platform::RunLoop::ClockKind::Virtual)
        loop.setBackgroundWait([] { platform::HttpClient::waitForAll(waitTimeLeft()); });
}

void settle() {
    auto& loop = platform::Environment::current().runLoop();
    std::optional<WaitWindow> own;
    if (!waitsEnd()) own.emplace();
    // Work off the main thread (HTTP exchanges, media loading) hands its results
    // back on its own time: wait for it, in real time and within limits, so that
    // what the transcript shows next does not depend on the machine's speed.
    // A live web engine's loads and the navigations its pages start are such work too.
    auto mediaSettled = [] { return platform::AudioPlayerItem::loadingCount() == 0; };
    auto pagesSettled = [] { return !platform::ui::webEnginesBusy(); };
    bool flooded = false;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        // What exchanges that ended before the count is read handed over runs
        // first (it is in the loop's hands by then): an answer may start more.
        const bool ended = platform::HttpClient::inFlight() == 0;
        loop.runUntilIdle();
        flooded = loop.takeGaveUp();
        if (flooded) break;
        bool exchanges = platform::HttpClient::inFlight() > 0;
        if (ended && !exchanges && mediaSettled() && pagesSettled()) return;
        if (waitTimeLeft() <= 0) break;
        // The exchanges under way end: on the virtual clock the loop waits for
        // them all, so their answers run at one moment on every machine; on the
        // real clock the app goes on meanwhile (its timers, the answers as they
        // come), as it does on a device, until as many have ended as were under
        // way (an answer that starts more leaves that to the next round).
        if (exchanges && loop.clockKind() == platform::RunLoop::ClockKind::Virtual) {
            platform::HttpClient::waitForAll(waitTimeLeft());
        } else if (exchanges) {
            const std::uint64_t started = platform::HttpClient::exchangesStarted();
            loop.runUntil([started] { return platform::HttpClient::exchangesEnded() >= started; }, waitTimeLeft());
        }
        loop.runUntil(mediaSettled, waitTimeLeft());
        loop.runUntil(pagesSettled, waitTimeLeft());
    }
    // What the last round's waits brought runs before the line ends.
    if (!flooded) {
        loop.runUntilIdle();
        flooded = loop.takeGaveUp();
    }
    // The app goes on with what is still under way; the user hears that it did.
    std::string busy;
    auto add = [&busy](bool still, const char* what) {
        if (still) busy += (busy.empty() ? "" : ", ") + std::string(what);
    };
    add(flooded, "calls that kept falling due at one moment");
    add(platform::HttpClient::inFlight() > 0, "network exchanges");
    add(!mediaSettled(), "media loads");
    add(!pagesSettled(), "the web engine's pages");
    if (busy.empty()) return;
    // Work that kept starting more can use up the rounds long before the limit.
    const bool roundsUsedUp = !flooded && waitTimeLeft() > 0;
    warnOfLine(roundsUsedUp ? gaveUpWaitingAfter(std::to_string(kRounds) + " rounds (each started more work)", busy)
                            : gaveUpWaiting(settleLimit(), busy));
}

std::string gaveUpWaiting(double limit, const std::string& what) {
    std::ostringstream after;
    after << limit << " s (" << kSettleLimitKey << ")";
    return gaveUpWaitingAfter(after.str(), what);
}

void warnOfLine(const std::string& message) {
    if (Scenario* s = runningScenario())
        s->warn(message);
    else
        printWarning(runErrors() ? *runErrors() : std::cerr, message);
}

void printWarning(std::ostream& err, std::string_view message) {
    err << "tovimar: warning: " << platform::escapeControlCharacters(message) << std::endl;
}

std::optional<bool> onOff(const std::string& word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

std::optional<long> wholeNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return v;
}

std::optional<platform::ui::IndexPath> parseIndexPath(const std::string& text) {
    // Digits only: no sign, no blanks, nothing after.
    auto part = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 9) return std::nullopt;
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        return std::stoi(std::string(digits));
    };
    auto dot = text.find('.');
    auto first = part(std::string_view(text).substr(0, dot));
    if (!first) return std::nullopt;
    if (dot == std::string::npos) return platform::ui::IndexPath{0, *first};
    auto second = part(std::string_view(text).substr(dot + 1));
    if (!second) return std::nullopt;
    return platform::ui::IndexPath{*first, *second};
}

bool inWindowArea(const platform::ui::View& view) {
    const platform::ui::Window* window = view.window();
    if (!window) return false;
    platform::ui::Point middle = view.center();
    if (const platform::ui::View* parent = view.superview()) middle = parent->convertPoint(middle, nullptr);
    const platform::ui::Rect& area = window->frame();
    return middle.x >= 0 && middle.y >= 0 && middle.x <= area.width() && middle.y <= area.height();
}

std::filesystem::path defaultHome(const platform::Bundle& bundle) {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return base / "tovimar" / bundle.identifierFileName();
}

Scenario::Scenario(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void Scenario::addCommand(const std::string& name, const std::string& usage, Command command) {
    commands_[name] = Entry{usage, std::move(command)};
}

std::string Scenario::help() const {
    std::ostringstream ss;
    for (const auto& [name, entry] : commands_) ss << "  " << entry.usage << "\n";
    ss << kLineRulesHelp << platform::numberSettingsHelp();
    return ss.str();
}

void Scenario::fail(const std::string& message) {
    // What the scenario wrote reaches the terminal escaped, as in the transcript.
    err_ << "tovimar: line " << lineNumber_ << ": " << platform::escapeControlCharacters(message) << std::endl;
}

void Scenario::warn(const std::string& message) {
    if (std::find(lineWarnings_.begin(), lineWarnings_.end(), message) != lineWarnings_.end()) return;
    lineWarnings_.push_back(message);
    fail("warning: " + message);
}

std::string shownInError(std::string_view text) {
    std::string shown = platform::firstCharacters(text, kLongestShownText);
    if (shown.size() < text.size()) shown += "...";
    return shown;
}

std::optional<std::string> Scenario::readLine(std::istream& in) {
    if (readFailed_ || !in.good()) return std::nullopt;
    // Read a character at a time, so that a line without end is never held
    // whole: no more than the longest line is kept before it is refused.
    std::streambuf* buffer = in.rdbuf();
    std::string line;
    for (;;) {
        const int c = buffer ? buffer->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            // At the end of input the stream says so, and is not read again
            // (a terminal would wait for more).
            in.setstate(std::ios::eofbit);
            if (line.empty()) return std::nullopt;
            break;
        }
        if (c == '\n') break;
        if (line.size() == kLongestScenarioLine) {
            ++lineNumber_;
            readFailed_ = true;
            fail("the line is longer than " + std::to_string(kLongestScenarioLine) +
                 " bytes (a scenario line ends with a line break); the scenario stops here");
            return std::nullopt;
        }
        line.push_back(static_cast<char>(c));
    }
    // An editor's UTF-8 byte-order mark before the first line is not part of it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (linesRead_++ == 0 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    return line;
}

bool Scenario::runLine(const std::string& raw) {
    ++lineNumber_;
    lineWarnings_.clear();
    std::string line = platform::trimmed(raw);
    if (line.empty() || line[0] == '#') return true;
    auto space = line.find_first_of(" \t");
    std::string name = line.substr(0, space);
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        fail("unknown command '" + shownInError(name) + "' (try 'help')");
        return false;
    }
    std::string error;
    auto args = Arguments::parse(space == std::string::npos ? "" : line.substr(space), &error);
    if (!args) {
        fail(name + ": " + error);
        return false;
    }
    out_ << "> " << platform::escapeControlCharacters(echoedLine(name, *args, line)) << "\n";
    Scenario* outer = std::exchange(runningScenario(), this);
    WaitWindow window;
    bool ok = it->second.command(*this, *args);
    runningScenario() = outer;
    return ok;
}

int Scenario::run(std::istream& in) {
    while (!quit_) {
        auto line = readLine(in);
        if (!line) break;
        if (!runLine(*line)) return 1;
        out_.flush();
    }
    return readFailed_ ? 1 : 0;
}

int runHost(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    // Everything the run needs is checked before the app's folders are made,
    // so a run refused for its arguments leaves nothing in the home.
    std::error_code ec;
    if (options.bundle.empty() || !fs::is_directory(options.bundle, ec)) {
        err << "tovimar: no app bundle at '" << options.bundle.string() << "'" << std::endl;
        return 2;
    }
    // Info.json is read once, here, and the app's bundle takes it as read.
    const auto info = std::make_shared<const platform::BundleInfo>(platform::BundleInfo::read(options.bundle));
    const platform::Bundle bundle(options.bundle, info);
    // The identifier names the app's home and its defaults file: a bundle that
    // names none, or one that would name a path out of their folders (or the
    // folder itself), makes no app, as a device would not install it. Without
    // it every such bundle would share one home and one defaults file.
    if (auto why = bundle.identifierFault()) {
        err << "tovimar: the bundle's identifier (CFBundleIdentifier in Info.json) ";
        if (auto id = bundle.infoString("CFBundleIdentifier"))
            err << "'" << platform::escapeControlCharacters(shownInError(*id)) << "' ";
        err << "cannot name the app's home and files: " << platform::escapeControlCharacters(*why) << std::endl;
        return 2;
    }
    if (!platform::Device::hasProfile(options.device)) {
        err << "tovimar: unknown device '" << options.device << "'; known devices:";
        for (const auto& n : platform::Device::profileNames()) err << " " << n;
        err << std::endl;
        return 2;
    }
    using platform::ui::WebEngineKind;
    const auto engine = platform::ui::webEngineNamed(options.engine);
    if (!engine) {
        err << "tovimar: unknown web engine '" << options.engine << "' (" << platform::ui::webEngineNames() << ")"
            << std::endl;
        return 2;
    }
    const bool live = *engine == WebEngineKind::Live;
    const fs::path home = options.home ? *options.home : defaultHome(bundle);
    if (live) {
        // The engine keeps what it would build again at each run in the app's caches.
        if (auto why = platform::ui::startLiveWebEngine(platform::Sandbox::cachesOf(home))) {
            err << "tovimar: the " << platform::ui::webEngineName(*engine) << " engine cannot start: " << *why
                << std::endl;
            return 2;
        }
    }
    if (auto why = prepareHome(home)) {
        err << "tovimar: cannot use the home '" << home.string() << "': " << *why << std::endl;
        return 2;
    }
    platform::EnvironmentOptions envOptions;
    envOptions.bundle = options.bundle;
    envOptions.bundleInfo = info;
    envOptions.home = home;
    envOptions.device = options.device;
    envOptions.clock =
        options.virtualClock ? platform::RunLoop::ClockKind::Virtual : platform::RunLoop::ClockKind::Real;
    platform::Environment env(envOptions);
    // The settings the app runs with: what was given and cannot be taken as
    // it stands is said once, as the app starts.
    for (const auto& fault : env.settings().faults()) printWarning(err, fault);
    setRunLoopLimits(env.runLoop());
    if (live) {
        platform::ui::chooseWebEngine(env.settings(), WebEngineKind::Live);
        // The engine runs already: this ties it to the app's run loop and folders.
        platform::ui::startLiveWebEngine();
    }

    // The transcript: every recorded event, as it happens. Paths of the bundle and
    // the sandbox are shown as <bundle> and <home>, so transcripts compare across machines.
    std::string bundlePrefix = env.bundle().root().string();
    std::string homePrefix = env.sandbox().home().string();
    // Control characters in event texts are escaped: no text can start a line.
    env.recorder().setListener([&out, bundlePrefix, homePrefix](const platform::Event& e) {
        out << shortenPaths(platform::transcriptLine(e), bundlePrefix, homePrefix) << "\n";
    });
    int exitCode = 0;
    bool crashed = false;
    platform::setTerminationAction([&] {
        crashed = true;
        err << "tovimar: the app ended on an uncaught exception" << std::endl;
        env.runLoop().stop();
    });

    Scenario scenario(out, err);
    addRegisteredCommands(scenario);

    // When the system shows notices as it starts, the first line may launch
    // the app from one of them (NoticeCommands.cpp).
    LinesBeforeLaunch beforeLaunch;
    platform::ui::setPreLaunchDriver([&](platform::ui::Application& app) {
        if (!app.shownLocalNotifications().empty()) beforeLaunch = runLinesBeforeLaunch(scenario, in);
    });
    platform::ui::setApplicationDriver([&](platform::ui::Application&) {
        env.runLoop().runUntilIdle();
        // A wrong --bundle shows at once: the app runs on (it shows what it
        // shows for a missing page), but the faults are named.
        auto* delegate = AppDelegate::shared();
        if (auto* container = rootContainer())
            for (const auto& fault :
                 bundleFaults(env.bundle(), delegate ? delegate->launchConfigurationRead() : std::nullopt,
                              container->wwwFolderName, container->startPage))
                printWarning(err, fault);
        int code =
            beforeLaunch.failed || (beforeLaunch.held && !scenario.runLine(*beforeLaunch.held)) ? 1 : scenario.run(in);
        // The screen the scenario ended on (<home> and <bundle> in the file name
        // stand for the app's folders, as in a picture line).
        if (!options.picture.empty() && !crashed && !writePicture(out, err, expandPaths(options.picture.string())) &&
            code == 0)
            code = 1;
        return code;
    });
    char arg0[] = "tovimar";
    char* argv[] = {arg0, nullptr};
    std::ostream* outerErrors = std::exchange(runErrors(), &err);
    exitCode = tovimar::appMain(1, argv);
    runErrors() = outerErrors;
    platform::ui::setApplicationDriver(nullptr);
    platform::ui::setPreLaunchDriver(nullptr);
    platform::setTerminationAction(nullptr);
    env.recorder().setListener(nullptr);
    out.flush();
    if (crashed) return 3;
    return exitCode;
}

}  // namespace tovimar::host
