#pragma once
// The in-app browser of a tapped ad: a full-screen web view with a small close
// button. It either fetches its address itself (sending the ad's user agent and
// following redirects) and shows what came back, or shows the data the
// redirect check already fetched. Its own links that the system handles
// (telephone, messages, mail, maps, video, the app store) go to the system.
// Its web view is its own: nothing in it reaches the router or the plugins.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class BrezmontAdBrowserViewController;

// The browser's dismissal protocol.
class BrezmontAdBrowserViewControllerDelegate {
public:
    virtual ~BrezmontAdBrowserViewControllerDelegate() = default;
    virtual void BrezmontAdBrowserControllerDidDismiss(BrezmontAdBrowserViewController& browser) = 0;
};

class BrezmontAdBrowserViewController : public platform::ui::ViewController,
                                        public platform::ui::WebViewDelegate,
                                        public platform::UrlConnectionDelegate {
public:
    // What the banner view gives the browser.
    struct Launch {
        // The page to show; none: the browser shows the data its web view is given.
        std::optional<platform::Url> url;
        // The ad's user agent; with one the browser fetches its pages itself, sending it.
        std::string userAgent;
        std::weak_ptr<BrezmontAdBrowserViewControllerDelegate> delegate;
        bool scalesPageToFit = false;  // the web view's
    };

    explicit BrezmontAdBrowserViewController(Launch launch);
    std::string className() const override { return "BrezmontAdBrowserViewController"; }

    // The address shown: the one given, then each redirect of the browser's own fetch.
    const std::optional<platform::Url>& url() const { return url_; }
    // The web view, made on first use.
    const std::shared_ptr<platform::ui::WebView>& webView();
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }

    void loadView() override;
    void viewDidLoad() override;
    // Loads `address`: fetched by the browser itself when a user agent is set,
    // else by the web view. A browser made without an address only stores it.
    void loadURL(const std::optional<platform::Url>& address);
    // The close button: the delegate's answer, or the browser dismisses itself.
    void dismiss();

    // Web view: links the system handles go there and are not loaded.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;

    // The browser's own fetch.
    std::optional<platform::HttpRequest> willSendRequest(platform::UrlConnection& connection,
                                                         const platform::HttpRequest& request,
                                                         const platform::HttpResponse& redirectResponse) override;
    void didReceiveResponse(platform::UrlConnection& connection, const platform::HttpResponse& response) override;
    void didReceiveData(platform::UrlConnection& connection, const std::string& data) override;
    void didFinishLoading(platform::UrlConnection& connection) override;
    void didFailWithError(platform::UrlConnection& connection, const platform::UrlError& error) override;

private:
    template <class Delegate>
    std::weak_ptr<Delegate> selfAs() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }

    std::optional<platform::Url> url_;
    std::string userAgent;
    std::weak_ptr<BrezmontAdBrowserViewControllerDelegate> delegate;
    bool scalesPageToFit_;
    std::string receivedData;
    std::string mimeType;
    std::string textEncodingName;
    std::shared_ptr<platform::ui::WebView> webView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::UrlConnection> connection_;
};

}  // namespace tovimar
