// Scenario commands for the payment screens: how the card-tokenization client
// answers, what the PayU checkout page's script hands back through `PayU`, and
// a message a page sends through the web view's message bridge.

#include <memory>
#include <optional>
#include <string>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/services/CardTokenizer.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"

namespace tovimar::host {

namespace {

using platform::ui::WebView;

// The result the checkout page's `payu_js_callback` hands to `PayU.onPayuSuccess`
// the next time the app runs it in a page where `PayU` is bound.
struct PayuPageScript {
    std::shared_ptr<std::optional<std::string>> pending = std::make_shared<std::optional<std::string>>();
    bool installed = false;
};

bool payu(Scenario& s, const Arguments& args) {
    if (args.empty()) {
        s.fail("payu needs the result text (JSON)");
        return false;
    }
    // A page that runs defines the function itself, once: the page in front.
    WebView* front = findOnScreen<WebView>();
    if (front && front->engine()->runsPages()) {
        std::string result = platform::escapeJsString(args.text());
        front->runPageScript("window.payu_js_callback = function () { window.payu_js_callback = function () {}; "
                             "PayU.onPayuSuccess('" + result + "'); };");
        s.out() << "  the page's payu_js_callback will call PayU.onPayuSuccess\n";
        return true;
    }
    auto& script = platform::Environment::current().service<PayuPageScript>();
    *script.pending = args.text();
    if (!script.installed) {
        script.installed = true;
        std::weak_ptr<std::optional<std::string>> pending = script.pending;
        platform::ui::ScriptResponder::current().addHandler(
            [pending](WebView& view, const std::string& text) -> std::optional<std::string> {
                auto result = pending.lock();
                if (text != "payu_js_callback();" || !result || !*result || !view.hasScriptObject("PayU"))
                    return std::nullopt;
                std::string value = **result;
                result->reset();
                view.callScriptObject("PayU", "onPayuSuccess", value);
                return std::string();
            });
    }
    s.out() << "  the page's payu_js_callback will call PayU.onPayuSuccess\n";
    return true;
}

bool bridge(Scenario& s, const Arguments& args) {
    settle();
    WebView* view = findOnScreen<WebView>();
    if (!view) {
        s.fail("the screen in front shows no web view");
        return false;
    }
    if (!view->sendBridgeMessage(args.empty() ? std::nullopt : std::optional<std::string>(args.text()))) {
        s.fail("no message bridge is attached to the web view in front");
        return false;
    }
    settle();
    return true;
}

bool card(Scenario& s, const Arguments& args) {
    using Outcome = platform::CardTokenizer::Outcome;
    const std::string word = args.text();
    auto& client = platform::CardTokenizer::current();
    if (word == "ok")
        client.setOutcome(Outcome::Token);
    else if (word == "declined")
        client.setOutcome(Outcome::Declined);
    else if (word == "offline")
        client.setOutcome(Outcome::Offline);
    else {
        s.fail("card needs ok, declined or offline");
        return false;
    }
    return true;
}

const HostCommands registration{
    {"payu", "payu JSON                 the PayU page's payu_js_callback calls PayU.onPayuSuccess with JSON", &payu},
    {"bridge", "bridge [TEXT]             the page in front sends TEXT (none: nothing) through its message bridge",
     &bridge},
    {"card", "card ok|declined|offline  how the card-tokenization client answers the next token requests", &card},
};

}  // namespace

}  // namespace tovimar::host
