#pragma once
// The delegate of the barcode reader that `scanner` opens: every code read goes
// to the page as "barcode_view('<text>','<symbology>')", then the reader
// closes. It has no cancel answer, so Cancel closes the reader by itself and
// the page hears nothing. The router's state holds one, made on first use; the
// main screen's `barcodeReaderDidFinish` forwards here.

#include <memory>
#include <vector>

#include "platform/ui/BarcodeReader.h"

namespace tovimar::router {

class CommandContext;

class ScannerDelegate : public platform::ui::BarcodeReaderDelegate {
public:
    explicit ScannerDelegate(CommandContext& main) : main_(main) {}
    // The main screen's reader delegate.
    static std::shared_ptr<ScannerDelegate> of(CommandContext& main);

    // Nothing: it forwards what the reader read.
    std::string whatItKeeps() const { return {}; }

    void barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                const std::vector<platform::ui::BarcodeSymbol>& symbols) override;

private:
    CommandContext& main_;  // the main screen's, which outlives this delegate
};

}  // namespace tovimar::router
