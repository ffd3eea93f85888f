// End to end: the host answers the image picker and the compose sheets, sets
// up the device's camera, accounts and installed apps, and prints what the
// plugins did.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

// Drives the host end to end through scripted commands and checks what it prints. Each scenario
// runs on the sample bundle with its home folder in a fresh temporary directory. The script's
// lines act in order, so a plugin call that opens a menu must come before the tap, pick or compose
// answer that closes it. The first two tests read the host's standard output; the third runs each
// failing script in process and reads its error text.
HostRun runScenario(const std::string& script) {
    TempDir dir("tovimar-plugin-host");
    return runHostScenario(sampleBundle(), dir.path() / "home", script);
}

TEST(HostPluginCommands, PickAnswersThePickerAndComposeEndsTheSheets) {
    std::string png = std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/back1.png";
    // WhatsApp is marked installed only before the third share, so its scheme is openable for that
    // share alone; the two earlier shares go to e-mail and Twitter instead.
    HostRun r = runScenario(
        "exec BrowsePlugin browseFile []\n"
        "tap alert Choose existing photo\n"
        "pick " +
        png +
        "\n"
        "exec BrowsePlugin shareText [\"hello\"]\n"
        "tap alert E-Mail\n"
        "compose send\n"
        "exec BrowsePlugin shareText [\"hello\"]\n"
        "tap alert Twitter\n"
        "compose cancel\n"
        "installed whatsapp on\n"
        "exec BrowsePlugin shareText [\"a=b\"]\n"
        "tap alert WhatsApp\n"
        "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "present  ImagePickerController")) << r.out;
    EXPECT_TRUE(contains(r.out,
                         "call     setFilePath('assets-library://asset/asset.PNG?id=00000000-0000-0000-0000-"
                         "000000000001&ext=PNG','asset.PNG')"))
        << r.out;
    // The empty quoted recipient is the single empty address the mail composer is given, and the
    // empty subject is the composer's own.
    EXPECT_TRUE(contains(r.out, "mail     sent to [\"\"] subject \"\" body \"hello\"")) << r.out;
    EXPECT_TRUE(contains(r.out, R"(alert    "Sent mail" | "" | [])")) << r.out;
    EXPECT_TRUE(contains(r.out, "tweet    cancelled")) << r.out;
    // The shared text a=b reaches the URL with its equals sign percent-encoded as %3D.
    EXPECT_TRUE(contains(r.out, "open     whatsapp://send?text=a%3Db")) << r.out;
}

TEST(HostPluginCommands, DeviceSwitchesChangeWhatTheUserSees) {
    HostRun r = runScenario(
        "camera off\n"
        "exec BrowsePlugin browseFile []\n"
        "tap alert Take photo\n"
        "account twitter off\n"
        "exec BrowsePlugin shareText [\"hi\"]\n"
        "tap alert Twitter\n"
        "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        contains(r.out, R"(alert    "Camera Unavailable" | "Unable to find a camera on your device." | ["OK"])"))
        << r.out;
    EXPECT_TRUE(contains(r.out, R"(alert    "No Twitter Account")")) << r.out;
}

TEST(HostPluginCommands, AnswersWithoutASheetOrAFileAreErrors) {
    struct Case {
        std::string script;
        std::string error;
    };
    // Each case pairs a script with the error it must print: answers with no picker or sheet on
    // screen, a pick of a file that does not exist, and unknown words after compose, account and
    // installed.
    for (const auto& c : std::vector<Case>{
             {"pick /nowhere.png\n", "no image picker is shown"},
             {"compose send\n", "no compose sheet is shown"},
             {"exec BrowsePlugin browseFile []\ntap alert Choose existing photo\npick /nowhere/missing.png\n",
              "no file at /nowhere/missing.png"},
             {"compose shout\n", "compose needs send, cancel, save or fail"},
             {"account fax on\n", "account needs mail, twitter or facebook"},
             {"installed skype maybe\n", "installed needs a URL scheme"}}) {
        TempDir dir("tovimar-plugin-host");
        // A trailing show is added to every script, so the absence of its echo in the output
        // proves the run stopped at the failing line.
        HostRun r = runScenarioInProcess(sampleBundle(), dir.path() / "home", c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << "lines after an error must not run";
    }
}

}  // namespace
}  // namespace tovimar::test
