/*
 * Shows the bundled PDF in a web view under a Back button. loadView builds the views in code.
 * viewDidLoad makes the controller the web view's delegate and loads the file by its file URL. The
 * delegate callbacks let every load through and log it.
 */
#include "reading/PDF.h"

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/text/Localization.h"

namespace tovimar {

using namespace platform::ui;

PDF::PDF(Launch launch) : ViewController(std::move(launch.nibName)) {}

unsigned PDF::supportedInterfaceOrientations() const { return orientation_mask::All; }

void PDF::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    auto back = Button::withType(ButtonType::System);
    // The web view starts at y 44, leaving a bar above it for this button.
    back->setFrame(Rect(4, 7, 48, 30));
    back->setTitle(platform::localized("Back"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Captured weakly: the controller owns the view, which owns the button.
    back->addTarget("Back", [weak] {
        if (auto self = weak.lock()) static_cast<PDF&>(*self).Back();
    });
    aWebView = std::make_shared<WebView>(Rect(0, 44, w, h - 44));
    aWebView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    root->addSubview(aWebView);
    // Added last, so it is drawn over the web view.
    root->addSubview(back);
}

void PDF::viewDidLoad() {
    // The aliasing constructor: the pointer targets the delegate base but shares the controller's
    // ownership.
    aWebView->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), static_cast<WebViewDelegate*>(this)));
    auto file = platform::Bundle::main().pathForResource("ZIVIRI7369[5]", "pdf");
    // With no file, the web view is left empty and only a log line says why.
    if (!file) {
        platform::debugLog("PDF: the bundle has no ZIVIRI7369[5].pdf");
        return;
    }
    aWebView->loadRequest(URLRequest::withUrl(platform::Url::fileUrl(file->string())));
}

void PDF::Back() { dismissViewController(true); }

bool PDF::shouldStartLoadWithRequest(WebView&, const URLRequest&, NavigationType) { return true; }

void PDF::webViewDidStartLoad(WebView&) { platform::debugLog("PDF: load started"); }

void PDF::webViewDidFinishLoad(WebView&) { platform::debugLog("PDF: load finished"); }

void PDF::webViewDidFailLoadWithError(WebView&, const Error& error) {
    platform::debugLog("PDF: load failed: %s", error.description.c_str());
}

}  // namespace tovimar
