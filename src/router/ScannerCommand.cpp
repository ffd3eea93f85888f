// The barcode scanner: `scanner` opens the barcode reader over the main screen;
// each code it reads goes to the page as "barcode_view('<text>','<symbology>')",
// then the reader closes. Cancel closes the reader and the page hears nothing.

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "platform/services/Analytics.h"
#include "platform/text/Localization.h"
#include "router/DeviceCommands.h"

namespace tovimar {

namespace router::device {

void scanner(MainViewController& main, const CommandRequest&) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(platform::localized("Brivanto Scanner Screen")));
    auto reader = std::make_shared<platform::ui::BarcodeReaderController>();
    reader->readerDelegate = main.selfAs<platform::ui::BarcodeReaderDelegate>();
    reader->supportedOrientationsMask = platform::ui::orientation_mask::All;
    reader->setSymbology(platform::ui::symbology::I25, false);
    main.presentViewController(reader, true);
}

}  // namespace router::device

void MainViewController::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                                const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    for (const auto& symbol : symbols)
        evaluatePageCall(pageCall("barcode_view('%@','%@')", symbol.data, symbol.typeName));
    if (reader.presentingViewController() && !reader.isBeingDismissed()) reader.dismissViewController(true);
}

}  // namespace tovimar
