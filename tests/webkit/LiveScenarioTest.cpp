// Every example scenario run through the live engine (pages run in WebKitGTK)
// beside the recording engine: a page call that is not valid script, or a
// function the page does not define, shows as a script error; a command a page
// sends by a link must reach the router; and the sequence of page calls and
// navigation decisions must be the recording engine's, where the scenario does
// not depend on the page's layout.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/HostRun.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string name;
    std::string bundle;  // below examples/
    // Why the page calls differ from the recording engine's, when they do: the
    // real layout, or outside sites, which the recording engine shows (empty)
    // and which the live engine cannot reach from a test.
    const char* differs = nullptr;
    // The scenario of the run before, on the same home, when this one goes on from it.
    const char* after = nullptr;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.name; }

const std::vector<Example>& examples() {
    static const std::vector<Example> list = {
        {"ads", "ads-bundle"},
        {"audio", "bundle"},
        {"feed-labels", "bundle"},
        {"feeds", "bundle"},
        {"maps", "bundle"},
        {"menu", "bundle"},
        {"notices", "notices-bundle"},
        {"notices-leave", "notices-bundle"},
        {"notices-return", "notices-bundle", nullptr, "notices-leave"},
        {"notices-over-work", "notices-bundle"},
        {"notices-screens", "notices-bundle"},
        {"outside-services", "bundle", "a page follows a link to an outside site"},
        {"payments", "bundle", "the checkouts run on the payment services' sites"},
        {"photos", "bundle"},
        {"plugins", "bundle"},
        {"reading", "bundle", "the reader counts pages by the scroll width of the real layout"},
        {"reading-journeys", "bundle", "the reader counts pages by the scroll width of the real layout"},
        {"recorders", "bundle"},
        {"recorders-leave", "bundle"},
        {"recorders-return", "bundle", nullptr, "recorders-leave"},
        {"sharing", "bundle"},
        {"start", "bundle"},
        {"website", "bundle", "the website views show outside sites"},
    };
    return list;
}

struct Runs {
    HostRun recording;
    HostRun live;
};

// The example runs, made once for the whole program, three at a time: each
// live run starts an engine of its own, which takes a second or two.
const std::map<std::string, Runs>& allRuns() {
    static const std::map<std::string, Runs> runs = [] {
        std::map<std::string, Runs> out;
        for (const auto& e : examples()) out[e.name];
        std::mutex mutex;
        std::size_t next = 0;
        const std::string liveEngine = std::string("--engine ") + platform::ui::kLiveWebEngine;
        auto work = [&] {
            for (;;) {
                const Example* e = nullptr;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (next >= examples().size()) return;
                    e = &examples()[next++];
                }
                TempDir recordingHome("tovimar-live-recording");
                TempDir liveHome("tovimar-live-webkit");
                fs::path bundle = fs::path(TOVIMAR_SOURCE_DIR) / "examples" / e->bundle;
                if (e->after) {
                    runExample(e->after, recordingHome.path() / "home", bundle);
                    runExample(e->after, liveHome.path() / "home", bundle, liveEngine);
                }
                HostRun recording = runExample(e->name, recordingHome.path() / "home", bundle);
                HostRun live = runExample(e->name, liveHome.path() / "home", bundle, liveEngine);
                std::lock_guard<std::mutex> lock(mutex);
                out[e->name] = Runs{std::move(recording), std::move(live)};
            }
        };
        std::vector<std::thread> workers;
        for (int i = 0; i < 3; ++i) workers.emplace_back(work);
        for (auto& w : workers) w.join();
        return out;
    }();
    return runs;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// An event line without its time: "call     x()" from "[   1.0s] call     x()".
std::string withoutTime(const std::string& line) {
    return line.size() > 10 && line[0] == '[' && line[8] == ']' ? line.substr(10) : line;
}

bool isEvent(const std::string& line, const std::string& kind) {
    if (line.size() <= 10 || line[0] != '[') return false;
    std::string event = withoutTime(line);
    return event.substr(0, event.find(' ')) == kind;
}

// What the app sent the pages and decided about what they asked, step by
// step: each scenario line with the page calls, the scripts in the other web
// views and the navigation decisions that followed it, in order of their
// kind. Within one step a live page's loads take real time, so a page call
// can come before or after a load's end; which calls a step makes is what
// counts.
std::vector<std::string> callsAndDecisions(const std::string& transcript) {
    std::vector<std::string> out;
    std::vector<std::string> step;
    auto endStep = [&] {
        std::stable_sort(step.begin(), step.end());
        out.insert(out.end(), step.begin(), step.end());
        step.clear();
    };
    for (const auto& line : lines(transcript)) {
        if (line.rfind("> ", 0) == 0) {
            endStep();
            out.push_back(line);
        } else if (isEvent(line, "call") || isEvent(line, "script") || line.rfind("  navigation ", 0) == 0) {
            step.push_back(withoutTime(line));
        }
    }
    endStep();
    return out;
}

// Script errors of calls the app makes where no page of its own can answer
// them, as it is specified to: what a real engine shows that the recording
// one cannot. Each with the reason. (The calls the main screen makes before its
// start page exists wait for it: they raise none.)
bool knownScriptError(const std::string& text) {
    struct Known {
        const char* start;
        const char* why;
    };
    static const Known known[] = {
        {"aWebView: snapperClose(): ",
         "after a failed load the website view, which shows no page of the app, is "
         "asked to close the page's menu"},
    };
    for (const auto& k : known)
        if (text.rfind(k.start, 0) == 0) return true;
    return false;
}

class LiveScenario : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(haveDisplay(&why)) << why;
    }
};

TEST_P(LiveScenario, RunsWithoutScriptErrorsAndSendsTheRecordingEnginesCalls) {
    const Example& e = GetParam();
    const Runs& runs = allRuns().at(e.name);
    ASSERT_EQ(runs.recording.exitCode, 0) << runs.recording.err;
    ASSERT_EQ(runs.live.exitCode, 0) << runs.live.err << "\n" << runs.live.out;

    // Every page call the app makes is valid script for a page that defines its functions.
    for (const auto& line : lines(runs.live.out)) {
        if (!isEvent(line, "script-error")) continue;
        std::string text = withoutTime(line).substr(std::string("script-error ").size());
        EXPECT_TRUE(knownScriptError(text)) << line;
    }

    // What a tap on a link sent reached the router: the same decisions as the recording engine's.
    auto decisionsAfterClicks = [](const std::string& transcript) {
        std::vector<std::string> out;
        bool afterClick = false;
        for (const auto& line : lines(transcript)) {
            if (line.rfind("> ", 0) == 0) afterClick = line.rfind("> click ", 0) == 0;
            if (afterClick) out.push_back(line);
        }
        return out;
    };
    auto recordingClicks = decisionsAfterClicks(runs.recording.out);
    auto liveClicks = decisionsAfterClicks(runs.live.out);
    auto onlyDecisions = [](std::vector<std::string> v) {
        std::erase_if(v, [](const std::string& l) { return l.rfind("  navigation ", 0) != 0 && l.rfind("> ", 0) != 0; });
        return v;
    };
    EXPECT_EQ(onlyDecisions(liveClicks), onlyDecisions(recordingClicks));

    if (!e.differs) {
        EXPECT_EQ(callsAndDecisions(runs.live.out), callsAndDecisions(runs.recording.out))
            << "live transcript:\n"
            << runs.live.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, LiveScenario, ::testing::ValuesIn(examples()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A page that could not load is replaced by the bundle's help.html, which the
// app's page calls reach from then on: it defines every function of the app's
// pages (page.js names them all).
TEST(LiveScenarios, HelpPagesDefineEveryFunctionThePageCallsName) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    static const std::regex function(R"(function\s+([A-Za-z_$][\w$]*)\s*\()");
    int bundles = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TOVIMAR_SOURCE_DIR) / "examples")) {
        fs::path www = entry.path() / "www";
        if (!fs::exists(www / "help.html")) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++bundles;
        ScratchEnvironment scratch;
        platform::ui::chooseWebEngine(scratch.env().settings(), platform::ui::WebEngineKind::Live);
        fs::copy(www, scratch.bundle() / "www", fs::copy_options::recursive);
        platform::ui::WebView help(platform::ui::Rect(0, 0, 320, 480));
        help.loadRequest(platform::ui::URLRequest::withString(
            platform::Url::fileUrl((scratch.bundle() / "www/help.html").string()).absoluteString()));
        ASSERT_TRUE(scratch.loop().runUntil([&] { return !help.isLoading(); }, kLiveWaitSeconds));
        std::string script = readFileOrEmpty(www / "page.js");
        int names = 0;
        for (std::sregex_iterator it(script.begin(), script.end(), function), end; it != end; ++it, ++names)
            EXPECT_EQ(help.runPageScript("typeof " + (*it)[1].str()).value, "function") << (*it)[1];
        EXPECT_GE(names, 40);
    }
    EXPECT_EQ(bundles, 3);
}

TEST(LiveScenarios, EveryExampleIsRun) {
    std::set<std::string> listed;
    for (const auto& e : examples()) listed.insert(e.name);
    for (const auto& entry : fs::directory_iterator(fs::path(TOVIMAR_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() == ".scenario") {
            EXPECT_TRUE(listed.count(entry.path().stem().string())) << entry.path().filename();
        }
    }
}

}  // namespace
}  // namespace tovimar::test
