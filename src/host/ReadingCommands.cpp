// Scenario commands of the reading screens: the app store's side of newsstand
// purchases (which products it knows, whether the device allows payments, how
// the next payment ends), and a file the page has downloaded into Documents
// (an e-book archive or a PDF) before it asks the app to open it.

#include <filesystem>

#include "host/Host.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Store.h"

namespace tovimar::host {

namespace {

namespace fs = std::filesystem;
using platform::Store;
using platform::TransactionState;

bool store(Scenario& s, const Arguments& args) {
    auto& store = Store::current();
    const std::string& what = args[0];
    const std::string value = args.text(1);
    if (what == "product" && value == "none") {
        store.removeAllProducts();
    } else if (what == "product" && !value.empty()) {
        store.addProduct(value);
    } else if (what == "next" && (value == "purchased" || value == "failed" || value == "restored")) {
        store.setNextOutcome(value == "purchased" ? TransactionState::Purchased
                             : value == "failed"  ? TransactionState::Failed
                                                  : TransactionState::Restored);
    } else if (what == "payments" && onOff(value)) {
        store.setPaymentsAllowed(*onOff(value));
    } else {
        s.fail("store needs product ID|none, next purchased|failed|restored, or payments on|off");
        return false;
    }
    settle();
    return true;
}

// The page's own download (its file transfer) stands in here as a copy.
bool download(Scenario& s, const Arguments& args) {
    const fs::path from = args[0];
    const std::string to = args[1];
    std::error_code ec;
    if (args.size() != 2 || !fs::is_regular_file(from, ec)) {
        s.fail("download needs a FILE that exists and a PATH in Documents");
        return false;
    }
    const fs::path documents = platform::Sandbox::current().documents();
    auto target = platform::resolveInside(documents, to);
    if (!target) {
        s.fail("download: " + shownInError(to) + " is not a path inside Documents");
        return false;
    }
    // A download comes from outside the app, in place of what an earlier run
    // left at that path (the folder the app unpacked an archive into too).
    if (!platform::files::arriveAsCopy(from, *target)) {
        s.fail("download: cannot write Documents/" + shownInError(to));
        return false;
    }
    s.out() << "  Documents/" << to << " downloaded\n";
    settle();
    return true;
}

const HostCommands registration{
    {"store", "store product ID|none | next purchased|failed|restored | payments on|off  the app store's answers",
     &store},
    {"download", "download FILE PATH        the page has downloaded FILE to PATH in Documents", &download},
};

}  // namespace

}  // namespace tovimar::host
