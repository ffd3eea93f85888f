// End to end: the host runs the sample app and the page's device commands reach
// the scanner, the torch, the address book, the pasteboard and the phone.

#include <gtest/gtest.h>

#include "support/BarcodeImages.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

TEST(RouterHost, DeviceCommandsFromTheSamplePage) {
    TempDir dir("tovimar-router-host");
    auto qr = dir.path() / "table.png";
    writePng(qr, qrCodeImage("table 7"));
    HostRun r = runHostScenario(sampleBundle(), dir.path() / "home",
                                "navigate scanner:\n"
                                "scan " +
                                    qr.string() +
                                    "\n"
                                    "torch-device on\n"
                                    "navigate torch:\n"
                                    "navigate torchstatus:\n"
                                    "contacts allow\n"
                                    "navigate contactaddd:Ann%20Lee@@@$$$555@@@$$$NONE@@@$$$NONE\n"
                                    "navigate tell:5550100\n"
                                    "navigate Tell:5550100\n"
                                    "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* expected :
         {"barcode_view('table 7','QR-Code')", "torchstatus('1')", "Contact Added", "tel:5550100"})
        EXPECT_TRUE(contains(r.out, expected)) << expected << "\n" << r.out;
}

}  // namespace
}  // namespace tovimar::test
