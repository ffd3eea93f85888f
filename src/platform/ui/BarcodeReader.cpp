/*
 * Reads barcodes out of image files with ZBar, opened at run time, and supplies a reader screen
 * that reports what it finds. decodeBarcodes turns the picture into 8-bit grey, gets the library
 * once through zbarLibrary, scans with the caller's disabled symbologies and copies each symbol
 * found. BarcodeReaderController keeps the disabled list, records each scan and hands non-empty
 * results to its delegate. Cancel lets the delegate handle it, or else the presenter dismisses the
 * reader. visibleReader finds the reader only when it is the topmost controller of the key window.
 */
#include "platform/ui/BarcodeReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include <dlfcn.h>
#include <zbar.h>

#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// zbar.h declares its C interface inside namespace zbar for C++.
using namespace zbar;

namespace {

// ZBar is loaded on first use, not linked: with its X11, video-capture and D-Bus
// dependencies it would add some twenty libraries to every start of the app,
// and only a page that opens the scanner needs it. The header gives the
// functions' types; the library of its ABI is opened by its soname.
constexpr const char* zbarLibraryName = "libzbar.so.0";

// Function pointers take their types from the header. error holds only the first failure, so one
// missing symbol makes the whole library unusable even though the other pointers are set.
struct ZbarLibrary {
    decltype(&zbar_image_scanner_create) imageScannerCreate = nullptr;
    decltype(&zbar_image_scanner_destroy) imageScannerDestroy = nullptr;
    decltype(&zbar_image_scanner_set_config) imageScannerSetConfig = nullptr;
    decltype(&zbar_image_create) imageCreate = nullptr;
    decltype(&zbar_image_destroy) imageDestroy = nullptr;
    decltype(&zbar_image_set_format) imageSetFormat = nullptr;
    decltype(&zbar_image_set_size) imageSetSize = nullptr;
    decltype(&zbar_image_set_data) imageSetData = nullptr;
    decltype(&zbar_scan_image) scanImage = nullptr;
    decltype(&zbar_image_first_symbol) imageFirstSymbol = nullptr;
    decltype(&zbar_symbol_next) symbolNext = nullptr;
    decltype(&zbar_symbol_get_type) symbolGetType = nullptr;
    decltype(&zbar_symbol_get_data) symbolGetData = nullptr;
    decltype(&zbar_symbol_get_data_length) symbolGetDataLength = nullptr;
    decltype(&zbar_get_symbol_name) getSymbolName = nullptr;
    std::string error;  // why the library cannot be used; empty when it can

    bool usable() const { return error.empty(); }
};

// RTLD_NOW resolves every symbol at open, so an incomplete library fails here rather than on the
// first scan; the fallback text covers a dlerror that returns null.
ZbarLibrary loadZbar() {
    ZbarLibrary lib;
    // Kept open for the life of the process: the functions stay in use.
    void* handle = dlopen(zbarLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lib.error = why ? why : std::string("cannot open ") + zbarLibraryName;
    } else {
        // Casts the dlsym result to the exact pointer type of the field it fills; a later missing
        // name does not overwrite the first one recorded.
        auto bind = [&](const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && lib.error.empty()) lib.error = std::string(zbarLibraryName) + " has no " + name;
        };
        bind("zbar_image_scanner_create", lib.imageScannerCreate);
        bind("zbar_image_scanner_destroy", lib.imageScannerDestroy);
        bind("zbar_image_scanner_set_config", lib.imageScannerSetConfig);
        bind("zbar_image_create", lib.imageCreate);
        bind("zbar_image_destroy", lib.imageDestroy);
        bind("zbar_image_set_format", lib.imageSetFormat);
        bind("zbar_image_set_size", lib.imageSetSize);
        bind("zbar_image_set_data", lib.imageSetData);
        bind("zbar_scan_image", lib.scanImage);
        bind("zbar_image_first_symbol", lib.imageFirstSymbol);
        bind("zbar_symbol_next", lib.symbolNext);
        bind("zbar_symbol_get_type", lib.symbolGetType);
        bind("zbar_symbol_get_data", lib.symbolGetData);
        bind("zbar_symbol_get_data_length", lib.symbolGetDataLength);
        bind("zbar_get_symbol_name", lib.getSymbolName);
    }
    // Said once on standard error, where the host's errors go: every scan
    // finds nothing until the library is installed.
    if (!lib.usable()) std::fprintf(stderr, "barcode scanning is unavailable: %s\n", lib.error.c_str());
    return lib;
}

// The function-local static is built once, on first use; a failed load is never retried, so every
// later call returns the same failure until the process restarts.
const ZbarLibrary& zbarLibrary() {
    static const ZbarLibrary lib = loadZbar();
    return lib;
}

struct ZbarScanner {
    const ZbarLibrary& zbar;
    // Members are initialised in declaration order, so zbar is already bound here; a null result
    // is only checked by the caller, and the destructor skips it.
    zbar_image_scanner_t* scanner = zbar.imageScannerCreate();
    ~ZbarScanner() {
        if (scanner) zbar.imageScannerDestroy(scanner);
    }
};

struct ZbarImage {
    const ZbarLibrary& zbar;
    zbar_image_t* image = zbar.imageCreate();
    ~ZbarImage() {
        if (image) zbar.imageDestroy(image);
    }
};

// The picture as the camera would see it: 8-bit grey, transparent parts
// shown over white (the screen or paper the code is printed on).
std::vector<unsigned char> greyPixels(const unsigned char* rgba, std::size_t count) {
    // Grey from weighted RGB with weights that sum to 1000, blended with white by alpha. Opaque
    // red (255,0,0,255) gives 76; any fully transparent pixel gives 255; half-transparent black
    // (alpha 128) gives 255*127/255 = 127. The products stay within 255*255, so nothing overflows.
    std::vector<unsigned char> grey(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = rgba + 4 * i;
        unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
        unsigned alpha = p[3];
        grey[i] = static_cast<unsigned char>((luma * alpha + 255u * (255u - alpha)) / 255u);
    }
    return grey;
}

// Gives "1 symbol" for one and "0 symbols" or "3 symbols" otherwise.
std::string symbolCountText(std::size_t n) { return std::to_string(n) + (n == 1 ? " symbol" : " symbols"); }

}  // namespace

// Returns nullopt only when the picture cannot be read. An unusable library, a failed set-up, a
// failed scan or a picture without codes all give an empty list.
std::optional<std::vector<BarcodeSymbol>> decodeBarcodes(const std::filesystem::path& imageFile,
                                                         const std::vector<int>& disabledSymbologies) {
    Image picture;
    picture.path = imageFile.string();
    auto pixels = picture.pixels();
    if (!pixels) return std::nullopt;
    const int width = pixels->width, height = pixels->height;
    // Multiplied as size_t so large sizes do not overflow int; greyPixels reads four bytes per
    // pixel from rgba.
    auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> grey = greyPixels(pixels->rgba.data(), count);

    const ZbarLibrary& zbar = zbarLibrary();
    // Checked before any ZBar object is made, because the constructors below call the library's
    // pointers.
    if (!zbar.usable()) {
        debugLog("no barcode decoder: %s", zbar.error.c_str());
        return std::vector<BarcodeSymbol>{};
    }
    ZbarScanner scanner{zbar};
    ZbarImage image{zbar};
    if (!scanner.scanner || !image.image) {
        debugLog("the barcode decoder could not be set up");
        return std::vector<BarcodeSymbol>{};
    }
    // Each value is passed straight on as a ZBar symbol type and switched off with ZBAR_CFG_ENABLE
    // 0.
    for (int symbology : disabledSymbologies)
        zbar.imageScannerSetConfig(scanner.scanner, static_cast<zbar_symbol_type_t>(symbology), ZBAR_CFG_ENABLE, 0);
    // Y800 is one byte per pixel, matching the buffer greyPixels builds.
    zbar.imageSetFormat(image.image, zbar_fourcc('Y', '8', '0', '0'));
    zbar.imageSetSize(image.image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The pixels stay ours: no clean-up handler, and the zbar image goes first.
    zbar.imageSetData(image.image, grey.data(), grey.size(), nullptr);
    // Only a negative result is a failure; zero means no symbols and leads to an empty list.
    if (zbar.scanImage(scanner.scanner, image.image) < 0) {
        debugLog("the barcode decoder failed on %s", imageFile.filename().c_str());
        return std::vector<BarcodeSymbol>{};
    }
    std::vector<BarcodeSymbol> symbols;
    for (const zbar_symbol_t* s = zbar.imageFirstSymbol(image.image); s; s = zbar.symbolNext(s)) {
        BarcodeSymbol symbol;
        zbar_symbol_type_t type = zbar.symbolGetType(s);
        const char* data = zbar.symbolGetData(s);
        // Copied with its length, so bytes after an embedded NUL are kept.
        if (data) symbol.data.assign(data, zbar.symbolGetDataLength(s));
        const char* name = zbar.getSymbolName(type);
        symbol.typeName = name ? name : "";
        symbol.type = static_cast<int>(type);
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

BarcodeReaderController::BarcodeReaderController() = default;

// The preview fills the screen above a 44-point toolbar; with h = 480 it is 436 high, the 44-high
// label sits at y = 196 (centred) and the toolbar at y = 436. Flexible margins keep the label
// centred and the toolbar at the bottom when the view resizes.
void BarcodeReaderController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::black());
    double w = root->bounds().width();
    double h = root->bounds().height();
    constexpr double toolbarHeight = 44;

    // Where the camera's picture would be.
    auto preview = std::make_shared<View>(Rect(0, 0, w, h - toolbarHeight));
    preview->setBackgroundColor(Color::black());
    preview->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    auto cameraLabel = std::make_shared<Label>(Rect(0, (h - toolbarHeight) / 2 - 22, w, 44));
    cameraLabel->text = "Camera";
    cameraLabel->textColor = Color::white();
    cameraLabel->textAlignment = TextAlignment::Center;
    cameraLabel->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin |
                                     autoresizing::FlexibleBottomMargin);
    preview->addSubview(cameraLabel);
    root->addSubview(preview);

    auto toolbar = std::make_shared<View>(Rect(0, h - toolbarHeight, w, toolbarHeight));
    toolbar->setBackgroundColor(Color::black());
    toolbar->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin);
    auto cancelButton = Button::withType(ButtonType::System);
    cancelButton->setFrame(Rect(8, 0, 80, toolbarHeight));
    cancelButton->setTitle("Cancel");
    cancelButton->addTarget("cancel", [this] { cancel(); });
    toolbar->addSubview(cancelButton);
    root->addSubview(toolbar);
    setView(root);
}

// A mask of zero means "not set" and falls back to the base class.
unsigned BarcodeReaderController::supportedInterfaceOrientations() const {
    return supportedOrientationsMask != 0 ? supportedOrientationsMask
                                          : ViewController::supportedInterfaceOrientations();
}

// disabled_ holds each symbology at most once: enabling an absent one or disabling one already off
// changes nothing.
void BarcodeReaderController::setSymbology(int symbology, bool enable) {
    auto it = std::find(disabled_.begin(), disabled_.end(), symbology);
    if (enable && it != disabled_.end())
        disabled_.erase(it);
    else if (!enable && it == disabled_.end())
        disabled_.push_back(symbology);
}

// An unreadable picture returns nullopt without a record; every readable one is recorded, even
// with zero symbols.
std::optional<std::size_t> BarcodeReaderController::scanImage(const std::filesystem::path& imageFile) {
    auto symbols = decodeBarcodes(imageFile, disabled_);
    if (!symbols) return std::nullopt;
    record("scan", symbolCountText(symbols->size()));
    // A picture without a code is like a camera still looking: nothing to report.
    if (symbols->empty()) return 0;
    // The controller must already be owned by a shared_ptr; the extra owner keeps it alive while
    // the delegate runs.
    auto keep = shared_from_this();  // the delegate may dismiss the reader
    if (auto d = readerDelegate.lock()) d->barcodeReaderDidFinish(*this, *symbols);
    return symbols->size();
}

void BarcodeReaderController::cancel() {
    auto keep = shared_from_this();
    record("scan", "cancelled");
    auto d = readerDelegate.lock();
    // A delegate that returns true has handled the cancel itself; otherwise the presenter, if any,
    // dismisses the reader with animation.
    if (d && d->barcodeReaderDidCancel(*this)) return;
    if (auto* presenter = presentingViewController()) presenter->dismissViewController(true);
}

// Returns null when there is no key window or root controller, or when another screen lies on top
// of the reader.
BarcodeReaderController* BarcodeReaderController::visibleReader() {
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return dynamic_cast<BarcodeReaderController*>(window->rootViewController()->topmostViewController());
}

}  // namespace platform::ui
