#pragma once
// The barcode reader screen: a camera screen that decodes bar codes and QR codes
// with ZBar. Here the "camera" is an image file that the host (`scan FILE`) or a
// test hands the reader; the image is decoded for real and the symbols found go
// to the delegate with their symbology names ("EAN-13", "CODE-128", "QR-Code"...).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::ui {

struct BarcodeSymbol {
    std::string data;      // the decoded text
    std::string typeName;  // the library's name of its symbology
    int type = 0;          // the library's symbology number
    bool operator==(const BarcodeSymbol&) const = default;
};

// Decodes every symbol in an image file (PNG, JPEG, ...). No value when the file
// cannot be read as an image; an empty list when it holds no code.
std::optional<std::vector<BarcodeSymbol>> decodeBarcodes(const std::filesystem::path& imageFile,
                                                         const std::vector<int>& disabledSymbologies = {});

class BarcodeReaderController;

class BarcodeReaderDelegate {
public:
    virtual ~BarcodeReaderDelegate() = default;
    // The result of a read: the decoded symbols, in the order the decoder gives them.
    virtual void barcodeReaderDidFinish(BarcodeReaderController& reader, const std::vector<BarcodeSymbol>& symbols) = 0;
    // Cancel tapped. Returns false when the delegate has no cancel handling, in which
    // case the reader dismisses itself.
    virtual bool barcodeReaderDidCancel(BarcodeReaderController& reader) { return false; }
};

// Symbology numbers of the library (the ones the app names).
namespace symbology {
constexpr int I25 = 25;
constexpr int QRCode = 64;
}  // namespace symbology

class BarcodeReaderController : public ViewController {
public:
    BarcodeReaderController();
    std::string className() const override { return "BarcodeReaderController"; }
    void loadView() override;

    std::weak_ptr<BarcodeReaderDelegate> readerDelegate;
    unsigned supportedOrientationsMask = 0;
    unsigned supportedInterfaceOrientations() const override;
    // Symbology settings: `enable` 0 switches a symbology off.
    void setSymbology(int symbology, bool enable);
    const std::vector<int>& disabledSymbologies() const { return disabled_; }

    // The user points the camera at the picture in `imageFile`: it is decoded and,
    // when it holds at least one code, the delegate gets the symbols. Returns the
    // number of symbols read (0 when none; no value when the file is not an image).
    std::optional<std::size_t> scanImage(const std::filesystem::path& imageFile);
    void cancel();
    // The reader on screen, if any (for the host's `scan` command).
    static BarcodeReaderController* visibleReader();

private:
    std::vector<int> disabled_;
};

}  // namespace platform::ui
