#pragma once
// The simple PDF screen: the PDF file "ZIVIRI7369[5].pdf" that ships in the app
// bundle, shown in a web view under a Back button. Without that file the web
// view stays empty. Turns to every orientation.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class PDF : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // What the opener gives the screen: only its interface file.
    struct Launch {
        std::string nibName = "PDF";
    };

    explicit PDF(Launch launch);
    std::string className() const override { return "PDF"; }

    // The interface file's views: a bar with Back over the web view.
    void loadView() override;
    // Loads the bundle's PDF into the web view.
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;
    // Closes the screen.
    void Back();

    // Every load is let through; its start, end and failure go to the debug log.
    bool shouldStartLoadWithRequest(platform::ui::WebView&, const platform::ui::URLRequest&,
                                    platform::ui::NavigationType) override;
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;

private:
    std::shared_ptr<platform::ui::WebView> aWebView;
};

}  // namespace tovimar
