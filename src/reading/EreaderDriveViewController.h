#pragma once
// The remote-document screen: a document the page names by URL, shown in a web
// view under a title bar with the app's name and a Back button. Only web
// addresses (http, https) and the app's own files (file URLs) are loaded; any
// other text, or one that is no valid URL, leaves the web view empty.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class EreaderDriveViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the opener gives the screen.
    struct Launch {
        std::string nibName;       // by the screen's height: interfaceFileForHeight
        std::string _strFileName;  // the document's URL
        std::string appName;       // the title, percent-escaped
    };

    explicit EreaderDriveViewController(Launch launch);
    std::string className() const override { return "EreaderDriveViewController"; }

    // The interface file for a screen `height` points high: up to 480
    // "EreaderDriveViewController_iP4", up to 568 "EreaderDriveViewController",
    // taller "EreaderDriveViewController_iPad".
    static std::string interfaceFileForHeight(double height);

    // The interface file's views: title label, Back button, web view.
    void loadView() override;
    // The decoded app name as the title, the document loaded, Back mirrored
    // for right-to-left languages.
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;
    // Closes the screen.
    void Back();

    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;

    // The title label and the document's web view.
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return appNameLabel; }
    const std::shared_ptr<platform::ui::WebView>& documentView() const { return PdfWebview; }

private:
    std::string _strFileName;
    std::string appName;
    std::shared_ptr<platform::ui::WebView> PdfWebview;
    std::shared_ptr<platform::ui::Label> appNameLabel;
    std::shared_ptr<platform::ui::Button> moveback;
};

}  // namespace tovimar
