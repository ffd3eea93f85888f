#pragma once
// The host: runs an app bundle headless. It launches the app as the platform
// would, then reads scenario lines (navigate, wait, show, tap, rotate, push...)
// and prints a transcript of what a user would see.
//
// A scenario command is a named function in the file of its area under
// src/host (StandardCommands.cpp, PushCommands.cpp, ...), which registers its
// commands with one static `HostCommands` object.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConfigurationReader.h"
#include "platform/core/NumberSettings.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"
#include "platform/ui/CellReuse.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WebEngine.h"
#include "platform/ui/Window.h"

namespace platform {
class Bundle;
class RunLoop;
}  // namespace platform

namespace platform::ui {
class WebContainerViewController;
}  // namespace platform::ui

namespace tovimar::host {

struct HostOptions {
    std::filesystem::path bundle;
    // None: a folder per bundle identifier in the user's data folder (defaultHome).
    std::optional<std::filesystem::path> home;
    std::string device = "iphone6";
    std::filesystem::path script;  // empty: standard input
    bool virtualClock = false;     // waits move a virtual clock instead of real time
    std::filesystem::path picture;  // when set, the last screen is drawn into this PNG file
    // The web engine, by its name (WebEngine.h).
    std::string engine = platform::ui::kRecordingWebEngine;
};

// The folder the app's sandbox lives in when no --home is given.
std::filesystem::path defaultHome(const platform::Bundle& bundle);
// Makes the home `home` when it is missing and checks that the app can write
// in it; the reason, for the user, when it cannot (an empty path, a file, a
// folder that cannot be made or written).
std::optional<std::string> prepareHome(const std::filesystem::path& home);
// What is wrong with the app bundle `bundle`, "FILE: FAULT" for each fault
// that a wrong bundle shows: no web folder `wwwFolder`, no start page
// `startPage` in it, a config.xml that is not well-formed XML, and the
// configuration file that the app's launch parse read
// (`configuration`: the bundle's www/tovimar.xml, or the copy in Documents on a
// later launch) when that parse stopped on an error, or www/tovimar.xml when
// the launch found no file it could read while the bundle holds one. A missing
// configuration file is no fault (the app runs without it); after a missing
// web folder nothing more is said.
// (Info.json's faults refuse the bundle before the app starts: it names no
// identifier.)
std::vector<std::string> bundleFaults(const platform::Bundle& bundle,
                                      const std::optional<ConfigurationRead>& configuration,
                                      const std::string& wwwFolder = "www",
                                      const std::string& startPage = "index.html");

// The words of a scenario line after its command name. Blanks separate words.
// A word that starts with a double quote and whose closing double quote ends it
// (a blank or the end of the line follows) is a quoted text: the quotes go, the
// blanks inside stay, and inside it \" stands for a quote and \\ for a
// backslash; any other backslash stays as written. A word that starts with a
// double quote that nothing closes is an error. Any other word is taken as
// written, quotes included, so JSON such as {"a": "b c"} passes unchanged.
class Arguments {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The words of `text`; no value, with the reason in `error`, when a quoted
    // text is not closed.
    static std::optional<Arguments> parse(std::string_view text, std::string* error = nullptr);

    std::size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    // Word `i` (its quotes gone); the empty text past the last word.
    const std::string& operator[](std::size_t i) const;
    // Words `first` up to `last` (not included) as one text: the empty text for
    // none, the word itself for one, and the line as written from the first to
    // the last of several.
    std::string text(std::size_t first = 0, std::size_t last = npos) const;

private:
    struct Word {
        std::string value;
        std::size_t begin = 0, end = 0;  // where it stands in the line, quotes included
    };
    std::string line_;
    std::vector<Word> words_;
};

// The longest scenario line, in bytes: a longer one (a file without line
// breaks, /dev/zero) is refused with its number, and no more of it is read
// into memory than this.
inline constexpr std::size_t kLongestScenarioLine = std::size_t{1} << 20;
// How many characters of a scenario's text an error message shows.
inline constexpr std::size_t kLongestShownText = 100;
// `text` as an error message shows it: its first kLongestShownText characters
// (a UTF-8 character is never cut), then "..." when there is more.
std::string shownInError(std::string_view text);

class Scenario {
public:
    Scenario(std::ostream& out, std::ostream& err);
    // A scenario command: gets the scenario and the words after its name;
    // false when it failed (it has said why with `fail`).
    using Command = std::function<bool(Scenario& scenario, const Arguments& args)>;
    // Adds or replaces a command.
    void addCommand(const std::string& name, const std::string& usage, Command command);
    // Runs lines until "quit" or the end of input. Returns the exit code.
    int run(std::istream& in);
    // The next line of `in` (without its line break, and without the UTF-8
    // byte-order mark an editor may put before the first); none at the end of
    // input, and none, after failing with the line's number, when the line is
    // longer than kLongestScenarioLine (readFailed() then tells).
    std::optional<std::string> readLine(std::istream& in);
    bool readFailed() const { return readFailed_; }
    // Runs one line; false when it failed (the error is printed).
    bool runLine(const std::string& line);
    // Every command's usage, by name, and the quoting rule.
    std::string help() const;
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    void fail(const std::string& message);
    // A warning about the line running: the run goes on.
    void warn(const std::string& message);

private:
    struct Entry {
        std::string usage;
        Command command;
    };
    std::map<std::string, Entry> commands_;
    std::ostream& out_;
    std::ostream& err_;
    bool quit_ = false;
    bool readFailed_ = false;
    int lineNumber_ = 0;
    int linesRead_ = 0;
    // The warnings the line running now gave: each is said once a line (a
    // line that settles twice may give up twice on the same work).
    std::vector<std::string> lineWarnings_;
};

// Launches the app from `options` and runs the scenario from `in`.
int runHost(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// Draws the screen in front into the PNG file `file` and says so on `out`
// (with its size); false, with the reason on `err`, when it cannot.
bool writePicture(std::ostream& out, std::ostream& err, const std::string& file);

// Replaces the bundle's and the sandbox's folder paths in `text` by <bundle> and <home>,
// and the addresses of the loopback servers by the names of the settings they stand in for.
std::string shortenPaths(std::string text, const std::string& bundle, const std::string& home);

// From now until the next run, the transcript shows `from` as `to` (a loopback
// server's address as the settings key it stands for).
void addTranscriptAlias(const std::string& from, const std::string& to);
// `text` with each alias written as the transcript shows it ("<graph.url>")
// replaced by what it stands for, so a scenario line can name a loopback
// server's address.
std::string expandTranscriptAliases(std::string text);

// The loopback server that stands in for the outside host of settings key
// `key` (the one `serve KEY` started last, or a new one pointed at by the key
// with `path` when there is none) answers `path` with `status` and `body`.
// False when no server could be started (the scenario has been told).
bool serveReply(Scenario& s, const std::string& key, const std::string& path, int status, const std::string& body);

// One scenario command of an area file.
struct HostCommand {
    std::string_view name;
    std::string_view usage;  // "name ARGUMENTS   what it does", as `help` lists it
    bool (*run)(Scenario& scenario, const Arguments& args);
};

// Each area file under src/host registers its commands with one static object:
//   const HostCommands registration{{"push", "push JSON   ...", &push}, ...};
struct HostCommands {
    HostCommands(std::initializer_list<HostCommand> commands);
};

// The lines a scenario runs before the app launches, while the system shows
// notices as it starts (src/host/NoticeCommands.cpp): comments, then a first
// line that launches the app from a notice (`launch notice N`), which runs, or
// any other line, which is held to run once the app has launched as from its icon.
struct LinesBeforeLaunch {
    std::optional<std::string> held;
    bool failed = false;  // the launch line failed (it has said why)
};
LinesBeforeLaunch runLinesBeforeLaunch(Scenario& scenario, std::istream& in);

// `tap pin N` and `tap callout N` on the map shown topmost (src/host/MapCommands.cpp).
bool tapMapPin(Scenario& s, const Arguments& args);

// Adds every registered command to `scenario` (the host does so at launch).
void addRegisteredCommands(Scenario& scenario);

// The text a scenario line is echoed as: what `type` puts into a password
// place (a login alert's password, a secure field) shows as "<secret>".
std::string echoedLine(const std::string& name, const Arguments& args, const std::string& line);

// Helpers the commands share.
// Lets the app finish everything due now on the main run loop, and waits for
// the work under way off it (network exchanges, media loads, the live web
// engine's pages) within what is left of the line's time (waitTimeLeft()).
// Calls that keep falling due hold the run loop up to the moment limit each
// time it runs them, so a line flooded as it settles waits a few times the
// limit at worst. Work that keeps starting more is waited for 20 rounds at
// most. Then the line warns that it gave up (warnOfLine: after the limit, or
// after the rounds) and the run goes on.
void settle();
// The longest a line waits in all for the app's work off the main thread, in
// real seconds: the setting host.settleSeconds. It bounds too how long calls
// that keep falling due at one moment hold the run loop (RunLoop::setMomentLimit).
// The key is the number table's own (NumberSettings.h), a literal's text: it
// ends with a NUL.
inline constexpr const char* kSettleLimitKey = platform::kSettleLimitSetting.data();
double settleLimit();
// Real seconds left of the line running now to wait for work off the main
// thread: each line may wait settleLimit() from its start, however many of
// the host's waits it runs (settle(), the run loop's background wait, `wait`),
// and each takes what is left. Outside a line: settleLimit().
double waitTimeLeft();
// The host's limits on the app's main run loop `loop` (runHost sets them):
// calls that keep falling due at one moment hold it no longer than
// settleLimit(); its waits for background work (RunLoop::addBackgroundWork)
// take at most waitTimeLeft(); and on the virtual clock the app's network
// exchanges end before time moves on, so what they bring shows at the moment
// they started (the loop waits for them within waitTimeLeft()).
void setRunLoopLimits(platform::RunLoop& loop);
// "gave up waiting after LIMIT s (host.settleSeconds) for WHAT; the run goes on"
std::string gaveUpWaiting(double limit, const std::string& what);
// A warning about the scenario line running now (standard error), or about the
// run when no line runs (the settle of --picture at the run's end).
void warnOfLine(const std::string& message);
// Writes "tovimar: warning: MESSAGE" to `err` as one line, its control
// characters escaped as the transcript escapes them: a warning about the run,
// not about a line.
void printWarning(std::ostream& err, std::string_view message);
// The web container at the root of the key window (the main screen); none
// before the app has a window.
platform::ui::WebContainerViewController* rootContainer();
// A visible control under `root` whose title, image name, identifier or action
// name is `what` (a text field also by its placeholder), topmost first.
platform::ui::Control* findControl(platform::ui::View& root, const std::string& what);
// "N" (section 0) or "SECTION.N"; no value for anything else.
std::optional<platform::ui::IndexPath> parseIndexPath(const std::string& text);
// "<bundle>" and "<home>" in `text` replaced by the app's folders, as the
// transcript shows them, so a scenario can name the app's own files.
std::string expandPaths(std::string text);
// Whether the middle of `view` lies inside its window's bounds (a page of a
// paging scroll view that is scrolled away does not).
bool inWindowArea(const platform::ui::View& view);
// "on" -> true, "off" -> false, anything else no value.
std::optional<bool> onOff(const std::string& word);
// A number that is the whole text (not NaN): the platform's one reader of them.
using platform::parseNumber;
// A base-ten whole number that is the whole text.
std::optional<long> wholeNumber(const std::string& word);

// The first visible view of type T under `root` that `accept` takes, topmost first.
template <class T>
T* findTopmost(platform::ui::View& root, const std::function<bool(T&)>& accept = {}) {
    if (root.hidden() || root.alpha() <= 0) return nullptr;
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (T* found = findTopmost<T>(**it, accept)) return found;
    auto* t = dynamic_cast<T*>(&root);
    return t && (!accept || accept(*t)) ? t : nullptr;
}

// Every visible view of type T under `root`, topmost first.
template <class T>
void collectTopmost(platform::ui::View& root, std::vector<T*>& out) {
    if (root.hidden() || root.alpha() <= 0) return;
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) collectTopmost<T>(**it, out);
    if (auto* t = dynamic_cast<T*>(&root)) out.push_back(t);
}

// The same under the key window; nothing without one.
template <class T>
T* findOnScreen(const std::function<bool(T&)>& accept = {}) {
    platform::ui::Window* window = platform::ui::Application::shared().keyWindow();
    return window ? findTopmost<T>(*window, accept) : nullptr;
}

}  // namespace tovimar::host
