// The host's scenario commands for the barcode reader's camera, the torch and
// the address book: what they accept and the errors they give.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

// Each call gets its own TempDir, so no two scenarios share a home folder.
HostRun runScenario(const std::string& script) {
    TempDir dir("tovimar-device-host");
    return runHostScenario(sampleBundle(), dir.path() / "home", script);
}

TEST(HostDeviceCommands, TorchAndAddressBookSettingsAreAccepted) {
    // Every torch-device and contacts word is tried in one script; an exit code of 0 means the
    // host refused none of them.
    HostRun r = runScenario(
        "torch-device off\ntorch-device none\ntorch-device on\n"
        "contacts deny\ncontacts restricted\ncontacts ask-allow\ncontacts ask-deny\ncontacts allow\n"
        "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each usage string is checked as a substring of the help output.
    for (const char* usage : {"scan FILE | scan cancel", "torch-device on|off|none", "contacts allow|deny"})
        EXPECT_TRUE(contains(r.out, usage)) << usage;
}

TEST(HostDeviceCommands, ScanWithoutAReaderAndUnknownWordsAreErrors) {
    struct Case {
        std::string script;
        std::string error;
    };
    // A picture file is given so this case fails for want of a shown reader, as "scan cancel"
    // does, not for a missing argument.
    std::string png = std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/back1.png";
    for (const auto& c : std::vector<Case>{{"scan " + png + "\n", "no barcode reader is shown"},
                                           {"scan cancel\n", "no barcode reader is shown"},
                                           {"scan\n", "scan needs a picture file or 'cancel'"},
                                           {"torch-device bright\n", "torch-device needs on, off or none"},
                                           {"torch-device\n", "torch-device needs on, off or none"},
                                           {"contacts maybe\n", "contacts needs allow, deny, restricted"}}) {
        // Each case runs in a fresh home so one case's state cannot reach the next.
        TempDir dir("tovimar-device-host");
        // "show" follows the bad line so the check below can tell whether the run went past the
        // error.
        HostRun r = runScenarioInProcess(sampleBundle(), dir.path() / "home", c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << "lines after an error must not run";
    }
}

}  // namespace
}  // namespace tovimar::test
