/*
 * Shows one document in a web view under a title bar that carries the app's name and a back
 * button. loadView builds the bar, label, button and web view. viewDidLoad then fills the label,
 * makes the screen the web view's delegate, and loads _strFileName when it parses as a web or
 * local file address; otherwise it only logs. Back closes the screen.
 */
#include "reading/EreaderDriveViewController.h"

#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/Image.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// The schemes the screen loads: web addresses and the app's own files (the
// web view reads no file outside the app's folders).
bool isDocumentAddress(const platform::Url& url) { return url.isWebUrl() || url.isLocalFileUrl(); }

}  // namespace

EreaderDriveViewController::EreaderDriveViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      _strFileName(std::move(launch._strFileName)),
      appName(std::move(launch.appName)) {}

// Picks the interface file by screen height: 480 or less gives _iP4, up to 568 gives the base
// file, and anything taller gives _iPad, so 667 also gets _iPad.
std::string EreaderDriveViewController::interfaceFileForHeight(double height) {
    if (height <= 480) return "EreaderDriveViewController_iP4";
    if (height <= 568) return "EreaderDriveViewController";
    return "EreaderDriveViewController_iPad";
}

unsigned EreaderDriveViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void EreaderDriveViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // A 64-point bar for the tablet file, else 50.
    const double bar = nibName().ends_with("_iPad") ? 64 : 50;
    auto titleBar = std::make_shared<View>(Rect(0, 0, w, bar));
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titleBar->bounds();
    // The gradient is sized to the bar and inserted at index 0, under the bar's other content.
    titleBar->layer().insertSublayer(gradient, 0);
    root->addSubview(titleBar);
    // The label spans the bar less 50 points on each side, clear of the 40-point back button.
    appNameLabel = std::make_shared<Label>(Rect(50, 0, w - 100, bar));
    appNameLabel->textColor = Color::white();
    appNameLabel->textAlignment = TextAlignment::Center;
    appNameLabel->font = Font::system(20);
    root->addSubview(appNameLabel);
    moveback = Button::withType(ButtonType::Custom);
    moveback->setFrame(Rect(0, 0, 40, bar));
    moveback->setBackgroundImage(Image::named("back1.png"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    moveback->addTarget("Back", [weak] {
        if (auto self = weak.lock()) static_cast<EreaderDriveViewController&>(*self).Back();
    });
    root->addSubview(moveback);
    PdfWebview = std::make_shared<WebView>(Rect(0, bar, w, h - bar));
    // The web view follows changes in the screen's size.
    PdfWebview->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    root->addSubview(PdfWebview);
}

void EreaderDriveViewController::viewDidLoad() {
    // The name is percent-decoded, so "My%20App" shows as "My App"; a name that fails to decode
    // gives an empty label.
    appNameLabel->text = platform::percentDecodeUtf8(appName).value_or("");
    PdfWebview->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), static_cast<WebViewDelegate*>(this)));
    auto url = platform::Url::parse(_strFileName);
    // A string that fails to parse, or one with another scheme, loads nothing.
    if (url && isDocumentAddress(*url))
        PdfWebview->loadRequest(URLRequest::withUrl(*url));
    else
        platform::debugLog("EreaderDriveViewController: no document address to load");
    // The back button's frame is recomputed through ArabicFrame against the view's frame once the
    // view exists.
    moveback->setFrame(ArabicFrame::setSupportArabic(moveback->frame(), view()->frame()));
}

void EreaderDriveViewController::Back() { dismissViewController(true); }

void EreaderDriveViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    // Failures are only logged; the screen stays as it is.
    platform::debugLog("EreaderDriveViewController: load failed: %s", error.description.c_str());
}

}  // namespace tovimar
