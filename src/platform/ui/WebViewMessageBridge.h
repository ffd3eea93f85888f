#pragma once
// A script-to-native message bridge on one web view: it becomes the web view's
// delegate, passes every web-view event on to the delegate its owner names,
// and hands each message a page sends to its default handler with a reply
// function that answers the page. The owner holds the bridge; attaching a new
// bridge to the same view replaces the older one.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/WebView.h"

namespace platform::ui {

class WebViewMessageBridge : public WebViewDelegate,
                             public MessageBridgeEndpoint,
                             public std::enable_shared_from_this<WebViewMessageBridge> {
public:
    using Reply = std::function<void(const std::string&)>;
    using Handler = std::function<void(const std::optional<std::string>& message, const Reply& reply)>;

    static std::shared_ptr<WebViewMessageBridge> bridgeForWebView(const std::shared_ptr<WebView>& webView,
                                                                  std::weak_ptr<WebViewDelegate> forward,
                                                                  Handler handler);

    void receive(WebView& webView, const std::optional<std::string>& message,
                 std::function<void(const std::string&)> reply) override;

    bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request, NavigationType type) override;
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const Error& error) override;

private:
    std::weak_ptr<WebViewDelegate> forward_;
    Handler handler_;
};

}  // namespace platform::ui
