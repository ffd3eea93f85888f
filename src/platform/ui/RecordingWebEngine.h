#pragma once
// The recording web engine, the default (WebEngine.h chooses it): pages are
// shown without running them. It reads bundle and sandbox files, takes HTML
// strings and data URLs, answers network addresses from NetworkConditions
// without fetching them, and answers scripts from the environment's
// ScriptResponder (which tests and the host can script). A load starts on the
// next turn of the run loop and ends on the one after; the view keeps the
// back/forward history; a tap follows the page's links; a message the page
// sends goes straight to the view's bridge.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/WebEngine.h"

namespace platform::ui {

// Answers to scripts evaluated in web views. Exact scripts first, then handlers
// in the order added; unknown scripts answer "".
class ScriptResponder {
public:
    ScriptResponder();
    void answer(const std::string& script, const std::string& value);
    void addHandler(std::function<std::optional<std::string>(WebView&, const std::string&)> handler);
    std::string respond(WebView& webView, const std::string& script);
    static ScriptResponder& current();

private:
    std::map<std::string, std::string> exact_;
    std::vector<std::function<std::optional<std::string>(WebView&, const std::string&)>> handlers_;
};

// A recording engine for a new web view.
std::shared_ptr<WebEngine> makeRecordingWebEngine();

}  // namespace platform::ui
