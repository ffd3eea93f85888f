// The settings a run is given: every number setting is held to the range of
// its one table, which `help` and the README show; what cannot be taken as
// given is said once as the app starts, and the run goes on.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/AppSettings.h"
#include "feeds/FeedRequests.h"
#include "host/Host.h"
#include "platform/core/NumberSettings.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/MediaInput.h"
#include "platform/text/FeedParser.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "reading/unzipepubcustom.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every key the program reads as a number is a row of the table (a key that
// is not throws where it is read).
TEST(HostSettings, EveryNumberTheProgramReadsIsInTheTable) {
    const std::vector<std::string> keys = {
        host::kSettleLimitKey,
        platform::ui::kScriptTimeoutKey,
        platform::ui::kPageTextBytesKey,
        platform::ui::kPageMessagesPerSecondKey,
        platform::ui::kPageTextBudgetBytesKey,
        platform::ui::kPageNavigationsPerSecondKey,
        platform::ui::kLoadOrderKey,
        platform::ui::kPageProcessMemoryBytesKey,
        platform::ui::ImageLoader::kTimeoutKey,
        platform::ui::ImageLoader::kMaxBytesKey,
        platform::ui::Image::kMaxPixelsKey,
        platform::FeedParser::kTimeoutKey,
        platform::FeedParser::kMaxBytesKey,
        feeds::kFeedRequestTimeout,
        platform::kMediaTimeoutKey,
        platform::media::kRecorderFreeSpaceReserveKey,
        platform::media::kRecorderMaxTakeBytesKey,
        EpubUnpacker::kMaxUnpackedBytesKey,
        EpubUnpacker::kMaxEntryRatioKey,
        settings::kConnectivityTimeout,
        settings::kSoapTimeout,
        settings::kUploadInactivityTimeout,
        settings::kUploadDeadline,
        settings::kAppStoreLookupTimeout,
        settings::kAppStoreSearchTimeout,
        settings::kLastFmTimeout,
    };
    for (const auto& key : keys) EXPECT_NE(platform::numberSetting(key), nullptr) << key;
    EXPECT_EQ(platform::numberSettings().size(), keys.size()) << "a row that nothing reads";
}

// `help` prints the table, and the README shows the same lines.
TEST(HostSettings, HelpAndTheReadmeShowTheTable) {
    const std::vector<std::string> table = lines(platform::numberSettingsHelp());
    ASSERT_EQ(table.size(), platform::numberSettings().size());
    expectHelpLists(table);
    const std::string readme = readFileOrEmpty(fs::path(TOVIMAR_SOURCE_DIR) / "README.md");
    for (const auto& line : table) EXPECT_TRUE(contains(readme, line + "\n")) << line;
}

// The values that stopped the sanitized host at launch (a day's 1e10 seconds
// of waiting, 1e30 seconds for a script, sizes of 1e30 and of an endless
// number), with others a user may write: each is said once as the app starts,
// with what is used instead, and a run that downloads feeds and pictures shows
// what it showed before.
TEST(HostSettings, ValuesThatCannotBeTakenAreSaidOnceAndTheRunGoesOn) {
    TempDir dir("tovimar-host-settings");
    const fs::path file = dir / "home/Library/settings.json";
    writeFile(file, R"({"host.settleSeconds": "1e10", "web.scriptTimeoutSeconds": 1e30, "feeds.maxBytes": "1e30",
                        "images.maxBytes": "inf", "media.timeoutSeconds": "5s", "images.loadTimeout": "-5",
                        "recorder.freeSpaceReserveBytes": "0", "feeds.timeout": true})");
    HostRun r = runExample("feeds", dir / "home");
    expectTranscript(r, "feeds");
    const std::string in = " (in " + file.string() + "): ";
    const std::vector<std::string> warnings = {
        file.string() + ": feeds.timeout is the boolean true, not a string or a number; it is not read",
        "host.settleSeconds is '1e10'" + in + "outside 0.2 to 86400 s; 86400 is used",
        "web.scriptTimeoutSeconds is '1e+30'" + in +
            "outside 0.1 s to host.settleSeconds less 1 s, or half of it below 2 s, now 86399 s; 86399 is used",
        "images.loadTimeout is '-5'" + in + "outside 0.1 s to host.settleSeconds, now 86400 s; 0.1 is used",
        "images.maxBytes is 'inf'" + in + "outside 1 to 1073741824 bytes; 1073741824 is used",
        "feeds.maxBytes is '1e30'" + in + "outside 1 to 1073741824 bytes; 1073741824 is used",
        "media.timeoutSeconds is '5s'" + in + "not a number (0.1 to 86400 s); 15 is used",
    };
    std::string expected;
    for (const auto& w : warnings) expected += "tovimar: warning: " + w + "\n";
    EXPECT_TRUE(r.err.starts_with(expected)) << r.err;
    for (const auto& w : warnings) EXPECT_EQ(r.err.find(w), r.err.rfind(w)) << w;
    EXPECT_FALSE(contains(r.err, "runtime error")) << r.err;
}

// A settings file that cannot be taken is named, and the run goes on with
// none of it: nothing waits on a FIFO or reads a device without end.
TEST(HostSettings, ASettingsFileThatCannotBeTakenIsNamedAndTheRunGoesOn) {
    TempDir dir("tovimar-host-settings");
    const fs::path file = dir / "home/Library/settings.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string fault;
        // Run by the program itself, killed if it waits: a read that would block
        // or not end must be seen to end in a process of its own.
        bool launched = false;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         " is not a regular file (a FIFO, a device or a socket)", true},
        {"/dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         " is not a regular file (a FIFO, a device or a socket)", true},
        {"a folder", [&] { fs::create_directories(file); }, " is a folder, not a file"},
        {"broken JSON", [&] { writeFile(file, "{\"host.settleSeconds\": \"5\""); },
         " is not JSON (parse error at line 1, column 27: syntax error while parsing object - unexpected end of "
         "input; expected '}')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(file.parent_path());
        fs::remove_all(file);
        c.make();
        HostRun r = c.launched ? runHostCommandIn("", sampleRunArgs(dir / "home"), "wait 1\nquit\n", 60)
                               : runScenarioInProcess(sampleBundle(), dir / "home", "wait 1\nquit\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "tovimar: warning: " + file.string() + c.fault + "; no setting is read from it\n");
        EXPECT_TRUE(contains(r.out, "> quit\n")) << r.out;
    }
}

}  // namespace
}  // namespace tovimar::test
