// Every example run through the live engine (pages in WebKitGTK, whose
// toolkit sets the C library's locale from LANG) under a locale that writes
// 2.5 as "2,5", each in a scratch session of its own (HOME, the XDG folders,
// TMPDIR): the run reads and writes numbers as under the C locale, and leaves
// nothing in the session's folders; all it keeps is in the app's home. The
// display is the live engine's tests' (tests/webkit/VirtualDisplay.h).

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/LiveWebEngine.h"
#include "support/CommaLocale.h"
#include "support/ExampleRuns.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

// The folders of a user's session that the app must not write in, by the
// variable that names each.
const std::vector<std::string> kSessionFolders = {
    "HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};

// Everything below `folder`, one "path (kind)" a line, in name order.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        const char* kind = fs::is_directory(status) ? "folder" : fs::is_symlink(status) ? "link" : "file";
        out.insert(fs::relative(it->path(), folder).string() + " (" + kind + ")");
    }
    return out;
}

struct SessionRun {
    HostRun run;
    // What each session folder held before the run and after it.
    std::map<std::string, std::set<std::string>> before, after;
};

// The scratch session of one run: a folder for each variable, empty, private.
class ScratchSession {
public:
    ScratchSession() : root_("tovimar-live-session") {
        for (const auto& name : kSessionFolders) {
            fs::create_directories(root_ / name);
            fs::permissions(root_ / name, fs::perms::owner_all, fs::perm_options::replace);
        }
    }
    std::vector<std::pair<std::string, std::string>> environment() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& name : kSessionFolders) out.emplace_back(name, (root_ / name).string());
        return out;
    }
    std::map<std::string, std::set<std::string>> listings() const {
        std::map<std::string, std::set<std::string>> out;
        for (const auto& name : kSessionFolders) out[name] = listing(root_ / name);
        return out;
    }
    fs::path appHome() const { return root_ / "app-home"; }

private:
    TempDir root_;
};

// The runs, made once for the program, three at a time.
const std::map<std::string, SessionRun>& liveRuns() {
    static const std::map<std::string, SessionRun> runs = [] {
        const auto locale = commaLocaleEnvironment();
        const std::string liveEngine = std::string("--engine ") + platform::ui::kLiveWebEngine;
        return runEveryExample<SessionRun>([&](const ExampleScenario& e) {
            ScratchSession session;
            auto environment = locale;
            const auto folders = session.environment();
            environment.insert(environment.end(), folders.begin(), folders.end());
            // A decimal setting, read as the host starts.
            environment.emplace_back("TOVIMAR_HOST_SETTLESECONDS", "30.5");
            const fs::path bundle = fs::path(TOVIMAR_SOURCE_DIR) / "examples" / e.bundle;
            SessionRun result;
            result.before = session.listings();
            if (!e.after.empty()) runExampleWith(environment, e.after, session.appHome(), bundle, liveEngine);
            result.run = runExampleWith(environment, e.name, session.appHome(), bundle, liveEngine);
            result.after = session.listings();
            return result;
        });
    }();
    return runs;
}

// The page calls of a transcript, without their times, in order of their text.
std::multiset<std::string> pageCalls(const std::string& transcript) {
    std::multiset<std::string> out;
    for (std::string_view line : platform::splitKeepingEmpty(transcript, "\n"))
        if (line.size() > 10 && line[0] == '[' && line.substr(10, 5) == "call ")
            out.insert(std::string(line.substr(10)));
    return out;
}

class LiveLocaleAndFolders : public ::testing::TestWithParam<ExampleScenario> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(haveDisplay(&why)) << why;
    }
};

TEST_P(LiveLocaleAndFolders, ReadsAndWritesNumbersAsUnderTheCLocale) {
    const ExampleScenario& e = GetParam();
    const HostRun& live = liveRuns().at(e.name).run;
    ASSERT_EQ(live.exitCode, 0) << live.err << "\n" << live.out;
    EXPECT_FALSE(contains(live.err, "not a number")) << live.err;
    // Every time is written with a point.
    for (std::string_view line : platform::splitKeepingEmpty(live.out, "\n")) {
        if (line.empty() || line[0] != '[') continue;
        const auto end = line.find("s] ");
        EXPECT_TRUE(end != std::string::npos && end >= 3 && line[end - 2] == '.') << line;
    }
    // The page calls, coordinates and prices among them, are those of the C
    // locale's transcript, where the live engine makes the recording one's.
    if (e.liveCallsDiffer) return;
    const std::string expected = readFileOrEmpty(fs::path(TOVIMAR_FIXTURES_DIR) / "host" / (e.name + ".transcript"));
    if (expected.empty()) return;  // an example without a transcript of its own
    EXPECT_EQ(pageCalls(live.out), pageCalls(expected)) << live.out;
}

TEST_P(LiveLocaleAndFolders, LeavesNothingInTheSessionsFolders) {
    const SessionRun& run = liveRuns().at(GetParam().name);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.err;
    for (const auto& name : kSessionFolders) {
        std::vector<std::string> added;
        for (const auto& entry : run.after.at(name))
            if (!run.before.at(name).count(entry)) added.push_back(entry);
        EXPECT_TRUE(added.empty()) << name << " holds after the run:\n"
                                   << [&] {
                                          std::string all;
                                          for (const auto& a : added) all += "  " + a + "\n";
                                          return all;
                                      }();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, LiveLocaleAndFolders, ::testing::ValuesIn(exampleScenarios()), exampleTestName);

}  // namespace
}  // namespace tovimar::test
