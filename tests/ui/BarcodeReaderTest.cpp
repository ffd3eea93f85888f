// The barcode reader screen: what it shows, the symbols it hands its delegate
// from a picture its camera sees, the symbology switch, and Cancel.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/BarcodeImages.h"

using namespace platform::ui;
using tovimar::test::GreyImage;
using uitest::UiTest;

namespace {

// Records what the reader tells it; optionally handles Cancel or dismisses the
// reader when a result comes, as the app's screens do.
struct RecordingDelegate : BarcodeReaderDelegate {
    // Each entry is the symbol's typeName, a space, then its data, in the order the reader
    // delivers the symbols.
    std::vector<std::string> calls;
    bool handlesCancel = false;
    bool dismissOnResult = false;
    void barcodeReaderDidFinish(BarcodeReaderController& reader, const std::vector<BarcodeSymbol>& symbols) override {
        for (const auto& s : symbols) calls.push_back(s.typeName + " " + s.data);
        // Closing the reader through the controller that presented it mirrors an app screen that
        // leaves the scanner once a result arrives.
        if (dismissOnResult) reader.presentingViewController()->dismissViewController(true);
    }
    // The returned flag tells the reader whether the delegate took care of Cancel itself; every
    // call is logged first, whatever the flag.
    bool barcodeReaderDidCancel(BarcodeReaderController&) override {
        calls.push_back("cancel");
        return handlesCancel;
    }
};

// A delegate that has no cancel handling of its own.
struct ResultOnlyDelegate : BarcodeReaderDelegate {
    int results = 0;
    void barcodeReaderDidFinish(BarcodeReaderController&, const std::vector<BarcodeSymbol>&) override { ++results; }
};

// Walks the view tree depth-first with each parent before its children, so the root view comes
// first in out.
void collect(View& v, std::vector<View*>& out) {
    out.push_back(&v);
    for (auto& child : v.subviews()) collect(*child, out);
}

// Keeps only the views whose dynamic type is T, in the same parent-first order that collect
// produced.
template <class T>
std::vector<T*> viewsOfType(View& root) {
    std::vector<View*> all;
    collect(root, all);
    std::vector<T*> found;
    for (View* v : all)
        if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
    return found;
}

// Returns the first button titled exactly "Cancel" in the reader's view tree, or nullptr if there
// is none.
Button* cancelButton(BarcodeReaderController& reader) {
    for (Button* b : viewsOfType<Button>(*reader.view()))
        if (b->title() == "Cancel") return b;
    return nullptr;
}

class Reader : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Each test presents its reader over this root screen, and the Cancel cases dismiss
        // through it.
        auto shown = showRootScreen();
        window = shown.window;
        root = shown.root;
    }
    // A reader presented over the root screen, as the app opens it.
    std::shared_ptr<BarcodeReaderController> present(std::shared_ptr<BarcodeReaderDelegate> delegate) {
        auto reader = std::make_shared<BarcodeReaderController>();
        reader->readerDelegate = delegate;
        reader->supportedOrientationsMask = orientation_mask::All;
        // Every reader from present() starts with I25 switched off, which
        // SwitchedOffSymbologiesAreNotRead relies on.
        reader->setSymbology(symbology::I25, false);
        root->presentViewController(reader, true);
        // The presentation is animated, so the loop must drain before visibleReader() can report
        // the new reader.
        loop().runUntilIdle();
        return reader;
    }
    std::filesystem::path picture(const std::string& name, const GreyImage& img) {
        // The file lands in the fixture's bundle directory, and the returned path is what
        // scanImage takes.
        auto file = bundle_ / name;
        tovimar::test::writePng(file, img);
        return file;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
};

TEST_F(Reader, ShowsACameraPictureAndACancelButtonInTheOrientationsItIsGiven) {
    auto reader = present(std::make_shared<RecordingDelegate>());
    EXPECT_EQ(BarcodeReaderController::visibleReader(), reader.get());
    EXPECT_EQ(events("present"), std::vector<std::string>{"BarcodeReaderController"});
    std::vector<std::string> labels;
    for (Label* l : viewsOfType<Label>(*reader->view())) labels.push_back(l->text);
    EXPECT_EQ(labels, std::vector<std::string>{"Camera"});
    EXPECT_NE(cancelButton(*reader), nullptr);
    // This is the value expected after present() set orientation_mask::All.
    EXPECT_EQ(reader->supportedInterfaceOrientations(), 30u);

    // A reader built directly has no mask assigned, so it must report what a plain ViewController
    // reports.
    BarcodeReaderController plain;
    EXPECT_EQ(plain.supportedInterfaceOrientations(), ViewController().supportedInterfaceOrientations())
        << "without a mask the screen keeps the usual orientations";
}

TEST_F(Reader, NoReaderIsVisibleUnlessItIsTheTopScreen) {
    EXPECT_EQ(BarcodeReaderController::visibleReader(), nullptr);
    auto reader = present(std::make_shared<RecordingDelegate>());
    // Putting another screen on top of the reader hides it from visibleReader() without dismissing
    // it.
    reader->presentViewController(std::make_shared<ViewController>(), false);
    loop().runUntilIdle();
    EXPECT_EQ(BarcodeReaderController::visibleReader(), nullptr) << "another screen covers it";
}

TEST_F(Reader, ACodeInThePictureGoesToTheDelegateWithItsSymbologyName) {
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->dismissOnResult = true;
    auto reader = present(delegate);
    auto file = picture("both.png", tovimar::test::sideBySide(tovimar::test::ean13Image("400638133393"),
                                                              tovimar::test::qrCodeImage("it's \"ok\" — ✓")));
    // scanImage returns how many symbols it read, here one from each half of the combined picture.
    EXPECT_EQ(reader->scanImage(file), std::optional<std::size_t>(2));
    // The test does not fix the order of the two symbols, so they are sorted first; "EAN-13" sorts
    // before "QR-Code".
    std::sort(delegate->calls.begin(), delegate->calls.end());
    // The 12 input digits come back as 13. The check digit is 1: odd positions 4+0+3+1+3+9=20,
    // even positions (0+6+8+3+3+3)×3=69, total 89, and 90−89=1.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"EAN-13 4006381333931", "QR-Code it's \"ok\" — ✓"}));
    EXPECT_EQ(events("scan"), std::vector<std::string>{"2 symbols"});
    // The delegate's animated dismissal only completes once the loop drains.
    loop().runUntilIdle();
    EXPECT_EQ(BarcodeReaderController::visibleReader(), nullptr) << "the delegate closed it";
    EXPECT_EQ(events("dismiss"), std::vector<std::string>{"BarcodeReaderController"});
}

TEST_F(Reader, APictureWithoutACodeOrNoPictureTellsTheDelegateNothing) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto reader = present(delegate);
    // A readable picture with nothing in it yields 0 and still logs a scan event.
    EXPECT_EQ(reader->scanImage(picture("blank.png", GreyImage(120, 120))), std::optional<std::size_t>(0));
    writeBundleFile("note.txt", "not a picture");
    // A file that is not a picture yields nullopt and logs no scan event, which is why only one
    // event is expected below.
    EXPECT_EQ(reader->scanImage(bundle_ / "note.txt"), std::nullopt);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(events("scan"), std::vector<std::string>{"0 symbols"});
    EXPECT_EQ(BarcodeReaderController::visibleReader(), reader.get()) << "the camera keeps looking";
}

TEST_F(Reader, SwitchedOffSymbologiesAreNotRead) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto reader = present(delegate);
    // The list holds the single symbology that present() switched off.
    EXPECT_EQ(reader->disabledSymbologies(), std::vector<int>{symbology::I25});
    auto i25 = picture("i25.png", tovimar::test::interleaved2of5Image("12345670"));
    EXPECT_EQ(reader->scanImage(i25), std::optional<std::size_t>(0));

    // Turning I25 back on removes it from the disabled list.
    reader->setSymbology(symbology::I25, true);
    reader->setSymbology(symbology::QRCode, false);
    // A second identical call leaves one entry, so repeats add no duplicates.
    reader->setSymbology(symbology::QRCode, false);
    EXPECT_EQ(reader->disabledSymbologies(), std::vector<int>{symbology::QRCode});
    EXPECT_EQ(reader->scanImage(i25), std::optional<std::size_t>(1));
    EXPECT_EQ(reader->scanImage(picture("qr.png", tovimar::test::qrCodeImage("off"))), std::optional<std::size_t>(0));
    // Only the I25 read reaches the delegate; the QR picture gave 0 with QR-Code switched off.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"I2/5 12345670"});
}

TEST_F(Reader, CancelIsTheDelegatesWhenItHandlesItElseTheReaderClosesItself) {
    struct Case {
        std::string what;
        std::shared_ptr<BarcodeReaderDelegate> delegate;
        bool staysOpen;
    };
    auto handling = std::make_shared<RecordingDelegate>();
    handling->handlesCancel = true;
    auto declining = std::make_shared<RecordingDelegate>();
    // Each case uses its own delegate object, so each recording delegate should log exactly one
    // cancel.
    for (const Case& c : {Case{"delegate handles cancel", handling, true}, Case{"delegate declines", declining, false},
                          Case{"delegate without cancel handling", std::make_shared<ResultOnlyDelegate>(), false},
                          Case{"no delegate", nullptr, false}}) {
        auto reader = present(c.delegate);
        ASSERT_EQ(BarcodeReaderController::visibleReader(), reader.get()) << c.what;
        Button* cancel = cancelButton(*reader);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->tap()) << c.what;
        loop().runUntilIdle();
        EXPECT_EQ(BarcodeReaderController::visibleReader() == reader.get(), c.staysOpen) << c.what;
        // A reader the delegate kept open is dismissed from the root, so the next case presents
        // over the root screen again.
        if (c.staysOpen) {
            root->dismissViewController(false);
            loop().runUntilIdle();
        }
    }
    EXPECT_EQ(handling->calls, std::vector<std::string>{"cancel"});
    EXPECT_EQ(declining->calls, std::vector<std::string>{"cancel"});
    // A "cancelled" scan event is logged once per tap in all four cases, whether or not the reader
    // closed.
    EXPECT_EQ(events("scan"), std::vector<std::string>(4, "cancelled"));
}

TEST_F(Reader, AResultAfterTheDelegateWentAwayIsDropped) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto reader = present(delegate);
    // Only the test's own reference is dropped here; the reader keeps whatever it holds in
    // readerDelegate.
    delegate.reset();
    // The symbol is still counted, and the reader stays on screen because nothing dismissed it.
    EXPECT_EQ(reader->scanImage(picture("qr.png", tovimar::test::qrCodeImage("nobody listens"))),
              std::optional<std::size_t>(1));
    EXPECT_EQ(BarcodeReaderController::visibleReader(), reader.get());
}

}  // namespace
