// The host's scenario commands for the barcode reader's camera, the torch and
// the address book: what they accept and the errors they give.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TestApp.h"

namespace tovimar::test {
namespace {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

HostRun runScenario(const std::string& script) {
    TempDir dir("tovimar-device-host");
    writeFile(dir.path() / "in.txt", script);
    std::string cmd = std::string(TOVIMAR_HOST_BINARY) + " run --virtual-clock --bundle " + TOVIMAR_SOURCE_DIR +
                      "/examples/bundle --home " + (dir.path() / "home").string() + " < " +
                      (dir.path() / "in.txt").string() + " > " + (dir.path() / "out.txt").string() + " 2> " +
                      (dir.path() / "err.txt").string();
    HostRun r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFileOrEmpty(dir.path() / "out.txt");
    r.err = readFileOrEmpty(dir.path() / "err.txt");
    return r;
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(HostDeviceCommands, TorchAndAddressBookSettingsAreAccepted) {
    HostRun r = runScenario("torch-device off\ntorch-device none\ntorch-device on\n"
                            "contacts deny\ncontacts restricted\ncontacts ask-allow\ncontacts ask-deny\ncontacts allow\n"
                            "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* usage : {"scan FILE | scan cancel", "torch-device on|off|none", "contacts allow|deny"})
        EXPECT_TRUE(has(r.out, usage)) << usage;
}

TEST(HostDeviceCommands, ScanWithoutAReaderAndUnknownWordsAreErrors) {
    struct Case {
        std::string script;
        std::string error;
    };
    std::string png = std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/back1.png";
    for (const auto& c : std::vector<Case>{{"scan " + png + "\n", "no barcode reader is shown"},
                                           {"scan cancel\n", "no barcode reader is shown"},
                                           {"scan\n", "scan needs a picture file or 'cancel'"},
                                           {"torch-device bright\n", "torch-device needs on, off or none"},
                                           {"torch-device\n", "torch-device needs on, off or none"},
                                           {"contacts maybe\n", "contacts needs allow, deny, restricted"}}) {
        HostRun r = runScenario(c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(has(r.err, c.error)) << c.script << ": " << r.err;
        EXPECT_FALSE(has(r.out, "> show")) << "lines after an error must not run";
    }
}

}  // namespace
}  // namespace tovimar::test
