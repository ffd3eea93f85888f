#pragma once
// The delegate of the barcode reader that `scanner` opens: every code read goes
// to the page as "barcode_view('<text>','<symbology>')", then the reader
// closes. It has no cancel answer, so Cancel closes the reader by itself and
// the page hears nothing. The main screen holds one, made on first use.

#include <memory>
#include <vector>

#include "platform/ui/BarcodeReader.h"

namespace tovimar {
class MainViewController;
}  // namespace tovimar

namespace tovimar::router {

class ScannerDelegate : public platform::ui::BarcodeReaderDelegate {
public:
    explicit ScannerDelegate(MainViewController& main) : main_(main) {}
    // The main screen's reader delegate.
    static std::shared_ptr<ScannerDelegate> of(MainViewController& main);

    void barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                const std::vector<platform::ui::BarcodeSymbol>& symbols) override;

private:
    MainViewController& main_;  // owns this delegate
};

}  // namespace tovimar::router
