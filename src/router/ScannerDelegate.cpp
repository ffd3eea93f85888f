#include "router/ScannerDelegate.h"

#include "common/PageCall.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router {

std::shared_ptr<ScannerDelegate> ScannerDelegate::of(CommandContext& main) {
    return main.state().keep<ScannerDelegate>(main);
}

void ScannerDelegate::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                             const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    for (const auto& symbol : symbols)
        main_.evaluatePageCall(pageCall("barcode_view('%@','%@')", symbol.data, symbol.typeName));
    // The camera reads on under a screen that came over the reader: the
    // reader closes once that one has gone.
    if (reader.presentingViewController() && !reader.isBeingDismissed()) reader.dismissWhenInFront(true);
}

}  // namespace tovimar::router
