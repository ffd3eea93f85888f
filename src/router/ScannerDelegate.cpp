#include "router/ScannerDelegate.h"

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "router/RouterState.h"

namespace tovimar {

namespace router {

std::shared_ptr<ScannerDelegate> ScannerDelegate::of(MainViewController& main) {
    if (!main.routerState().scannerDelegate) main.routerState().scannerDelegate = std::make_shared<ScannerDelegate>(main);
    return main.routerState().scannerDelegate;
}

void ScannerDelegate::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                             const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    for (const auto& symbol : symbols)
        main_.evaluatePageCall(pageCall("barcode_view('%@','%@')", symbol.data, symbol.typeName));
    if (reader.presentingViewController() && !reader.isBeingDismissed()) reader.dismissViewController(true);
}

}  // namespace router

void MainViewController::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                                const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    router::ScannerDelegate::of(*this)->barcodeReaderDidFinish(reader, symbols);
}

}  // namespace tovimar
