/*
 * Builds a bridge that stands between one web view and its owner's delegate: bridgeForWebView
 * makes it the view's delegate and message endpoint, so navigation questions and load events pass
 * through it to the forward delegate, and each page message goes to the handler. The view holds
 * the bridge only through weak pointers, so the caller must keep the returned pointer alive.
 */
#include "platform/ui/WebViewMessageBridge.h"

namespace platform::ui {

std::shared_ptr<WebViewMessageBridge> WebViewMessageBridge::bridgeForWebView(const std::shared_ptr<WebView>& webView,
                                                                             std::weak_ptr<WebViewDelegate> forward,
                                                                             Handler handler) {
    auto bridge = std::make_shared<WebViewMessageBridge>();
    bridge->forward_ = std::move(forward);
    bridge->handler_ = std::move(handler);
    // A null view still yields a bridge, attached to nothing.
    if (webView) {
        webView->setDelegate(bridge);
        webView->attachMessageBridge(bridge);
    }
    return bridge;
}

void WebViewMessageBridge::receive(WebView&, const std::optional<std::string>& message,
                                   std::function<void(const std::string&)> reply) {
    // Without a handler the message is dropped and `reply` is never called.
    if (handler_) handler_(message, reply);
}

bool WebViewMessageBridge::shouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                                      NavigationType type) {
    auto forward = forward_.lock();
    // A forward delegate that is gone allows every load, as the default delegate does.
    return forward ? forward->shouldStartLoadWithRequest(webView, request, type) : true;
}

void WebViewMessageBridge::webViewDidStartLoad(WebView& webView) {
    if (auto forward = forward_.lock()) forward->webViewDidStartLoad(webView);
}

void WebViewMessageBridge::webViewDidFinishLoad(WebView& webView) {
    if (auto forward = forward_.lock()) forward->webViewDidFinishLoad(webView);
}

void WebViewMessageBridge::webViewDidFailLoadWithError(WebView& webView, const Error& error) {
    if (auto forward = forward_.lock()) forward->webViewDidFailLoadWithError(webView, error);
}

}  // namespace platform::ui
