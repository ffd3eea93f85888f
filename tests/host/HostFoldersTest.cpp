// The folders and arguments a run is given: what the host cannot use is
// refused before the app makes anything in the home, and a bundle that holds no
// app is named on standard error while the app runs as it would.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ConfigurationReader.h"
#include "host/Host.h"
#include "platform/core/Sandbox.h"
#include "support/HostRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return test::quoted(p.string()); }

TEST(HostArguments, WhatTheRunCannotUseIsRefusedBeforeTheAppMakesItsFolders) {
    TempDir dir("tovimar-host-arguments");
    writeFile(dir / "file", "keep");
    const std::vector<std::string> bundle = {"--bundle", sampleBundle().string()};
    const auto with = [&](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const std::vector<std::string> home = with(bundle, {"--home", (dir / "home").string()});
    struct Case {
        std::vector<std::string> words;  // after `run --virtual-clock`
        std::string error;
        // Run by the program itself: the live engine's start is the process's own.
        bool launched = false;
    };
    std::vector<Case> cases = {
        {{"--bundle", "/nonexistent/bundle", "--home", (dir / "home").string()},
         "no app bundle at '/nonexistent/bundle'"},
        {with(home, {"--device", "toaster"}), "unknown device 'toaster'"},
        {with(home, {"--engine", "gecko"}), "unknown web engine 'gecko'"},
        // No display: the live engine cannot start.
        {with(home, {"--engine", "webkit"}), "the webkit engine cannot start", true},
        {with(home, {"--script", dir.path().string()}), "is a folder, not a file"},
        {with(bundle, {"--home", ""}), "cannot use the home '': an empty path names no folder"},
        {with(bundle, {"--home", (dir / "file").string()}), "/file': it is not a folder"},
        {with(bundle, {"--home", (dir / "file" / "home").string()}), "/file/home': it cannot be made"},
        {with(bundle, {"--home", "/proc/tovimar-home"}), "cannot use the home '/proc/tovimar-home': it cannot be made"},
        {with(bundle, {"--home", "/proc/self"}), "cannot use the home '/proc/self': the app cannot write in it"},
    };
    // A folder its owner may not write in (the superuser writes anywhere).
    if (::geteuid() != 0) {
        fs::create_directory(dir / "read-only");
        fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back(
            {with(bundle, {"--home", (dir / "read-only").string()}), "/read-only': the app cannot write in it"});
    }
    ScopedVariable display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const auto& c : cases) {
        const std::vector<std::string> words = with({"run", "--virtual-clock"}, c.words);
        SCOPED_TRACE(shellWords(words));
        HostRun r = c.launched ? runHostCommand(shellWords(words), "show\n") : runHostInProcess(words, "show\n");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(contains(r.err, "tovimar: "));
        EXPECT_TRUE(contains(r.err, c.error)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing was made, and the file stands as it was.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (::geteuid() != 0 ? std::vector<std::string>{"file", "read-only"} : std::vector<std::string>{"file"}));
    EXPECT_EQ(readFileOrEmpty(dir / "file"), "keep");
    if (::geteuid() != 0) {
        EXPECT_TRUE(fs::is_empty(dir / "read-only"));
        fs::permissions(dir / "read-only", fs::perms::owner_all);
    }
}

// The bundle's identifier names the app's home (by default) and its defaults
// file: a bundle that names none (no Info.json, one that cannot be read as a
// JSON object, no identifier in it, or one that is not a string), or one that
// would name a path out of their folders, or the folder itself, is refused
// before anything is made, with or without --home; the line says what
// Info.json holds instead. Nothing waits on Info.json or reads it past its
// bound (a FIFO, /dev/zero).
TEST(HostArguments, ABundleWhoseIdentifierCannotNameItsFilesIsRefused) {
    TempDir dir("tovimar-host-identifier");
    writeFile(dir / "notes.json", "the user's own");
    ScopedVariable data("XDG_DATA_HOME", (dir / "data" / "share").string());
    const fs::path info = dir / "App.bundle" / "Info.json";
    const std::string file = info.string();
    const auto identifier = [&](const nlohmann::json& value) {
        writeFile(info, nlohmann::json{{"CFBundleName", "App"}, {"CFBundleIdentifier", value}}.dump());
    };
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string fault;    // after "cannot name the app's home and files: "
        bool string = false;  // the identifier is a string, quoted in the line
        // Run by the program itself, killed if it waits: a read that would block
        // or not end must be seen to end in a process of its own.
        bool launched = false;
    };
    const std::vector<Case> cases = {
        {"a path", [&] { identifier((dir / "notes").string()); }, "it holds '/'", true},
        {"a path up", [&] { identifier("../../x"); }, "it holds '/'", true},
        {"the folder above", [&] { identifier(".."); }, "it names a folder, not a file in it", true},
        {"empty", [&] { identifier(""); }, "it is empty", true},
        {"a line break", [&] { identifier("com.example\n.app"); }, "it holds a control character", true},
        {"a number", [&] { identifier(42); }, "Info.json holds the number 42 as CFBundleIdentifier, not a string"},
        {"an array", [&] { identifier({"com.example.app"}); },
         "Info.json holds an array as CFBundleIdentifier, not a string"},
        {"null", [&] { identifier(nullptr); }, "Info.json holds null as CFBundleIdentifier, not a string"},
        {"an object", [&] { identifier(nlohmann::json::object()); },
         "Info.json holds an object as CFBundleIdentifier, not a string"},
        {"a boolean", [&] { identifier(true); },
         "Info.json holds the boolean true as CFBundleIdentifier, not a string"},
        {"no identifier", [&] { writeFile(info, R"({"CFBundleName": "App"})"); },
         "Info.json holds no CFBundleIdentifier"},
        {"no Info.json", [&] {}, file + " is missing"},
        {"Info.json not JSON", [&] { writeFile(info, "{\"CFBundleIdentifier\": "); },
         file + " is not JSON (parse error at line 1, column 24: syntax error while parsing value - unexpected end "
                "of input; expected '[', '{', or a literal)"},
        {"Info.json not an object", [&] { writeFile(info, "[]"); }, file + " is JSON, but not an object"},
        {"Info.json a folder", [&] { fs::create_directories(info); }, file + " is a folder, not a file"},
        {"Info.json a FIFO", [&] { ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0); },
         file + " is not a regular file (a FIFO, a device or a socket)", false, true},
        {"Info.json /dev/zero", [&] { fs::create_symlink("/dev/zero", info); },
         file + " is not a regular file (a FIFO, a device or a socket)", false, true},
        {"Info.json too large",
         [&] { writeFile(info, R"({"CFBundleIdentifier": "com.example.app")" + std::string(1 << 20, ' ') + "}"); },
         file + " is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(info);
        writeFile(dir / "App.bundle" / "www" / "index.html", "<html></html>");
        c.make();
        // Refused with --home too (the defaults file): shown once, for the first case.
        std::vector<std::vector<std::string>> homes = {{}};
        if (&c == &cases.front()) homes.push_back({"--home", (dir / "home").string()});
        for (const auto& home : homes) {
            std::vector<std::string> words = {"run", "--virtual-clock", "--bundle", (dir / "App.bundle").string()};
            words.insert(words.end(), home.begin(), home.end());
            SCOPED_TRACE(shellWords(words));
            HostRun r =
                c.launched ? runHostCommandIn("", shellWords(words), "show\n", 60) : runHostInProcess(words, "show\n");
            EXPECT_EQ(r.exitCode, 2);
            const std::string start = "tovimar: the bundle's identifier (CFBundleIdentifier in Info.json) ";
            EXPECT_TRUE(r.err.starts_with(start + (c.string ? "'" : "cannot"))) << r.err;
            EXPECT_TRUE(r.err.ends_with("cannot name the app's home and files: " + c.fault + "\n")) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    // Nothing was made, and the user's file stands as it was.
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_FALSE(fs::exists(dir / "home"));
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_EQ(readFileOrEmpty(dir / "notes.json"), "the user's own");

    // An identifier that names a file gets its home in the user's data folder.
    fs::remove_all(info);
    writeFile(info, R"({"CFBundleIdentifier": "com.example.app"})");
    HostRun r = runHostCommand("run --virtual-clock --bundle " + quoted(dir / "App.bundle"), "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        fs::is_regular_file(dir / "data/share/tovimar/com.example.app/Library/Preferences/com.example.app.json"));
}

// The longest identifier the host takes keeps the app's defaults from one run
// to the next (the first launch's mark, the pedometer's distance and goal);
// one byte more is refused.
TEST(HostArguments, TheLongestIdentifierTakenKeepsTheAppsDefaults) {
    TempDir dir("tovimar-host-identifier");
    fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
    const fs::path info = dir / "bundle" / "Info.json";
    const auto writeIdentifier = [&](const std::string& identifier) {
        fs::remove(info);
        writeFile(info, nlohmann::json{{"CFBundleIdentifier", identifier}}.dump());
    };
    // The longest the host takes: the first, counting down, it does not refuse.
    std::string longest(256, 'a');
    HostRun first;
    for (; !longest.empty(); longest.pop_back()) {
        writeIdentifier(longest);
        first = runScenarioInProcess(dir / "bundle", dir / "home", "wait 1\nquit\n");
        if (first.exitCode != 2) break;
        EXPECT_FALSE(fs::exists(dir / "home"));
    }
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const fs::path defaults = dir / "home/Library/Preferences" / (longest + ".json");
    ASSERT_TRUE(fs::is_regular_file(defaults)) << longest.size();
    // The first launch's mark is what the second reads: it is no first launch.
    EXPECT_NE(readFileOrEmpty(defaults).find("HasLaunchedOnce"), std::string::npos);

    writeIdentifier(longest + "a");
    HostRun refused = runScenarioInProcess(dir / "bundle", dir / "home2", "quit\n");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(contains(refused.err, "cannot name the app's home and files: it is longer than " +
                                          std::to_string(longest.size()) + " bytes"))
        << refused.err;
    EXPECT_FALSE(fs::exists(dir / "home2"));
}

// Info.json is read once a launch, however large (within its bound): the
// host's checks and the app take it as read.
TEST(HostArguments, InfoJsonIsReadOnceALaunch) {
    TempDir dir("tovimar-host-identifier");
    fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: two opens with nothing between would come as
    // one event (inotify joins an event to the same one unread before it).
    ASSERT_GE(::inotify_add_watch(watch, (dir / "bundle").c_str(), IN_OPEN | IN_CLOSE), 0);
    HostRun r = runHostScenario(dir / "bundle", dir / "home", "wait 9\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int opens = 0;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_OPEN) && event->len > 0 && std::string(event->name) == "Info.json") ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(opens, 1);
}

TEST(HostArguments, AHomeThatIsMissingIsMadeWithItsParents) {
    TempDir dir("tovimar-host-arguments");
    HostRun r = runHostScenario(sampleBundle(), dir / "new" / "home", "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "new" / "home" / "Documents"));
    EXPECT_EQ(r.err, "") << "no warning about the sample bundle";
}

// ---- bundles that hold no app ----

struct BundleCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path in the bundle, content
    std::vector<std::string> faults;                         // each "FILE: ..." as its start, FILE in the bundle
};

void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }

class BundleFaults : public ::testing::TestWithParam<BundleCase> {};

// What a first launch's parse of the configuration meets: the bundle copy,
// when it is a file.
std::optional<ConfigurationRead> launchRead(const fs::path& bundle) {
    struct Reader : ConfigurationReader {
        void apply(std::string_view, const std::string&) override {}
    };
    const fs::path file = bundle / "www" / "tovimar.xml";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    ConfigurationRead read;
    Reader().parseFile(file, &read);
    return read;
}

TEST_P(BundleFaults, AreNamedOnePerFileWithTheirFault) {
    const BundleCase& c = GetParam();
    TempDir dir("tovimar-bundle-faults");
    fs::create_directory(dir / "App.bundle");
    for (const auto& [file, content] : c.files) writeFile(dir / "App.bundle" / file, content);
    std::vector<std::string> faults =
        host::bundleFaults(platform::Bundle(dir / "App.bundle"), launchRead(dir / "App.bundle"));
    ASSERT_EQ(faults.size(), c.faults.size()) << ::testing::PrintToString(faults);
    for (std::size_t i = 0; i < faults.size(); ++i)
        EXPECT_EQ(faults[i].rfind((dir / "App.bundle").string() + "/" + c.faults[i], 0), 0u) << faults[i];
}

const std::pair<std::string, std::string> kStartPage{"www/index.html", "<html></html>"};
const std::pair<std::string, std::string> kConfiguration{"www/tovimar.xml", "<xml><appName>A</appName></xml>"};
const std::pair<std::string, std::string> kInfo{"Info.json", R"({"CFBundleIdentifier": "com.example.app"})"};

INSTANTIATE_TEST_SUITE_P(
    Bundles, BundleFaults,
    ::testing::Values(
        BundleCase{"an app", {kStartPage, kConfiguration, {"config.xml", "<widget/>"}, {"Info.json", "{}"}}, {}},
        // Configuration files are the app's to do without.
        BundleCase{"only a start page", {kStartPage}, {}},
        // A folder with no web folder: nothing more is said about it.
        BundleCase{"no web folder", {{"Info.json", "not json"}}, {"www: no such folder"}},
        BundleCase{"no start page", {kConfiguration}, {"www/index.html: no such file"}},
        BundleCase{"configuration cut short",
                   {kStartPage, {"www/tovimar.xml", "<xml><appName>A</xml>"}},
                   {"www/tovimar.xml: not well-formed XML (line 1: "}},
        BundleCase{"container configuration cut short",
                   {kStartPage, {"config.xml", "<widget>"}},
                   {"config.xml: not well-formed XML (line 1: "}},
        BundleCase{"a folder for a configuration", {kStartPage, {"config.xml/x", ""}}, {"config.xml: cannot be read"}},
        // The launch found no file it could read where the bundle holds one.
        BundleCase{"a folder for the app's configuration",
                   {kStartPage, {"www/tovimar.xml/x", ""}},
                   {"www/tovimar.xml: cannot be read"}},
        // Info.json's faults refuse the bundle before the app starts (its identifier's test).
        BundleCase{"every file broken",
                   {kStartPage, {"www/tovimar.xml", "<"}, {"config.xml", "&"}, {"Info.json", "}"}},
                   {"www/tovimar.xml: not well-formed", "config.xml: not well-formed"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A folder that names an app but holds none of its pages (a folder without
// Info.json names no app, and is refused as its identifier's fault).
TEST(BundleFaults, AWrongBundleIsNamedAndTheAppShowsItsMissingPagePage) {
    TempDir dir("tovimar-bundle-faults");
    writeFile(dir / "not-a-bundle" / "Info.json", kInfo.second);
    HostRun r = runHostScenario(dir / "not-a-bundle", dir / "home", "show\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "tovimar: warning: " + (dir / "not-a-bundle" / "www").string() +
                         ": no such folder, so the app has no pages\n");
    EXPECT_TRUE(contains(r.out, "load     page: file://<home>/tmp/start-page-missing.html")) << r.out;
}

// A fault names its file as the transcript names a text: a control character
// of the bundle's path is escaped, so it reaches the terminal as no command.
TEST(BundleFaults, AControlCharacterOfAFaultIsEscaped) {
    TempDir dir("tovimar-bundle-faults");
    const fs::path bundle = dir / "not\x1b[2Ja-bundle";
    writeFile(bundle / "Info.json", kInfo.second);
    HostRun r = runHostScenario(bundle, dir / "home", "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "tovimar: warning: " + (dir / "not\\x1B[2Ja-bundle" / "www").string() +
                         ": no such folder, so the app has no pages\n");
}

// The configuration's fault is that of the file the app's launch parsed: the
// bundle's on a first launch, the copy in Documents on a later one (the copy
// the app runs with, made from the bundle 8 seconds into the first).
TEST(BundleFaults, TheConfigurationsFaultIsThatOfTheCopyTheLaunchRead) {
    TempDir dir("tovimar-bundle-faults");
    writeFile(dir / "App.bundle" / kInfo.first, kInfo.second);
    writeFile(dir / "App.bundle" / "www" / "index.html", "<html></html>");
    writeFile(dir / "App.bundle" / "www" / "tovimar.xml", "<app>\n<appId>7</app>");
    const std::string fault = ": not well-formed XML (line 2: ";
    HostRun first = runHostScenario(dir / "App.bundle", dir / "home", "wait 9\nquit\n");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(first.err.starts_with("tovimar: warning: " + (dir / "App.bundle/www/tovimar.xml").string() + fault))
        << first.err;
    EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1) << first.err;

    HostRun later = runHostScenario(dir / "App.bundle", dir / "home", "quit\n");
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(later.err.starts_with("tovimar: warning: " + (dir / "home/Documents/Tovimar.xml").string() + fault))
        << later.err;
    EXPECT_EQ(std::count(later.err.begin(), later.err.end(), '\n'), 1) << later.err;
}

}  // namespace
}  // namespace tovimar::test
