// The barcode scanner: `scanner` opens the barcode reader over the main screen;
// each code it reads goes to the page as "barcode_view('<text>','<symbology>')",
// then the reader closes. Cancel closes the reader and the page hears nothing.

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "router/DeviceCommands.h"

namespace tovimar {

void MainViewController::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                                const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    for (const auto& symbol : symbols)
        evaluatePageCall(pageCall("barcode_view('%@','%@')", {symbol.data, symbol.typeName}));
    if (reader.presentingViewController() && !reader.isBeingDismissed()) reader.dismissViewController(true);
}

}  // namespace tovimar
