// The scenario commands every app has: navigation, time, the screen, taps,
// rotation, background and foreground, opening by URL, script answers, the
// network, plugin calls and quitting.

#include <cstdlib>
#include <sstream>

#include "host/Host.h"
#include "platform/services/Device.h"
#include "platform/core/Environment.h"
#include "platform/text/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Controls.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

WebContainerViewController* rootContainer() {
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return dynamic_cast<WebContainerViewController*>(window->rootViewController().get());
}

// Finds a visible control whose title, image name, identifier or action name is `what`.
Control* findControl(View& root, const std::string& what) {
    if (root.hidden() || root.alpha() <= 0) return nullptr;
    // Topmost first: later subviews are above earlier ones.
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* found = findControl(**it, what)) return found;
    auto* control = dynamic_cast<Control*>(&root);
    if (!control) return nullptr;
    if (control->identifier() == what) return control;
    if (auto* button = dynamic_cast<Button*>(control)) {
        if (button->title() == what) return control;
        if (auto img = button->image(); img && (img->name == what)) return control;
    }
    for (const auto& name : control->actionNames())
        if (name == what) return control;
    return nullptr;
}

bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return end && end != text.c_str() && *end == '\0' && seconds >= 0;
}

}  // namespace

void addStandardCommands(Scenario& s) {
    s.addCommand("help", "help                      this list", [&s](const std::string&) {
        s.out() << s.help();
        return true;
    });
    s.addCommand("quit", "quit                      end the app and the host", [&s](const std::string&) {
        Application::shared().terminate();
        platform::Environment::current().runLoop().runUntilIdle();
        s.requestQuit();
        return true;
    });
    s.addCommand("wait", "wait SECONDS              let time pass", [&s](const std::string& rest) {
        double seconds = 0;
        if (!parseSeconds(rest, seconds)) {
            s.fail("wait needs a number of seconds");
            return false;
        }
        platform::Environment::current().runLoop().advance(seconds);
        return true;
    });
    s.addCommand("navigate", "navigate URL              the page follows a link to URL", [&s](const std::string& rest) {
        auto* c = rootContainer();
        if (!c || !c->webView()) {
            s.fail("the app shows no page");
            return false;
        }
        if (rest.empty()) {
            s.fail("navigate needs a URL");
            return false;
        }
        bool allowed = c->webView()->navigate(rest, NavigationType::LinkClicked);
        s.out() << "  navigation " << (allowed ? "allowed" : "refused") << "\n";
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("show", "show                      print the screen", [&s](const std::string&) {
        platform::Environment::current().runLoop().runUntilIdle();
        auto& env = platform::Environment::current();
        s.out() << shortenPaths(dumpScreen(), env.bundle().root().string(), env.sandbox().home().string());
        return true;
    });
    s.addCommand("tap", "tap TEXT | tap alert BUTTON | tap sheet BUTTON", [&s](const std::string& rest) {
        auto& loop = platform::Environment::current().runLoop();
        loop.runUntilIdle();
        auto& app = Application::shared();
        if (rest.rfind("alert ", 0) == 0) {
            auto alert = app.topAlert();
            if (!alert || !alert->tapButton(rest.substr(6))) {
                s.fail("no alert button '" + rest.substr(6) + "'");
                return false;
            }
        } else if (rest.rfind("sheet ", 0) == 0) {
            auto sheets = app.visibleActionSheets();
            if (sheets.empty() || !sheets.back()->tapButton(rest.substr(6))) {
                s.fail("no action-sheet button '" + rest.substr(6) + "'");
                return false;
            }
        } else {
            Window* window = app.keyWindow();
            Control* control = window ? findControl(*window, rest) : nullptr;
            if (!control || !control->tap()) {
                s.fail("nothing to tap named '" + rest + "'");
                return false;
            }
        }
        loop.runUntilIdle();
        return true;
    });
    s.addCommand("rotate", "rotate portrait|landscape|landscape-right|upside-down", [&s](const std::string& rest) {
        platform::Orientation o;
        if (rest == "portrait")
            o = platform::Orientation::Portrait;
        else if (rest == "landscape" || rest == "landscape-left")
            o = platform::Orientation::LandscapeLeft;
        else if (rest == "landscape-right")
            o = platform::Orientation::LandscapeRight;
        else if (rest == "upside-down")
            o = platform::Orientation::PortraitUpsideDown;
        else {
            s.fail("rotate needs portrait or landscape");
            return false;
        }
        platform::Device::current().setOrientation(o);
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("background", "background                the user leaves the app", [](const std::string&) {
        Application::shared().enterBackground();
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("foreground", "foreground                the user returns to the app", [](const std::string&) {
        Application::shared().enterForeground();
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("open", "open URL                  another app opens this one by URL", [&s](const std::string& rest) {
        auto url = platform::Url::parse(rest);
        bool handled = Application::shared().openFromOutside(url, "com.example.other");
        s.out() << "  open " << (handled ? "handled" : "not handled") << "\n";
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("answer", "answer SCRIPT => VALUE    the page answers SCRIPT with VALUE", [&s](const std::string& rest) {
        auto arrow = rest.find(" => ");
        if (arrow == std::string::npos) {
            s.fail("answer needs 'SCRIPT => VALUE'");
            return false;
        }
        ScriptResponder::current().answer(rest.substr(0, arrow), rest.substr(arrow + 4));
        return true;
    });
    s.addCommand("offline", "offline on|off            take the network away or give it back", [&s](const std::string& rest) {
        if (rest != "on" && rest != "off") {
            s.fail("offline needs on or off");
            return false;
        }
        NetworkConditions::current().offline = rest == "on";
        return true;
    });
    s.addCommand("exec", "exec SERVICE ACTION [JSON-ARRAY]  the page calls a plugin", [&s](const std::string& rest) {
        std::istringstream in(rest);
        std::string service, action;
        in >> service >> action;
        std::string json;
        std::getline(in, json);
        auto args = platform::parseJson(json.empty() ? "[]" : json);
        if (service.empty() || action.empty() || !args || !args->is_array()) {
            s.fail("exec needs SERVICE ACTION and a JSON array of arguments");
            return false;
        }
        auto* c = rootContainer();
        static int callbackNumber = 0;
        bool ok = c && c->pageExec(service, action, *args, service + std::to_string(++callbackNumber));
        s.out() << "  plugin call " << (ok ? "accepted" : "refused") << "\n";
        platform::Environment::current().runLoop().runUntilIdle();
        return true;
    });
    s.addCommand("remote", "remote SUBTYPE            a lock-screen button (100 play ... 105 previous)",
                 [&s](const std::string& rest) {
                     int subtype = std::atoi(rest.c_str());
                     bool delivered = Application::shared().deliverRemoteControlEvent(subtype);
                     s.out() << "  remote event " << (delivered ? "delivered" : "not delivered") << "\n";
                     platform::Environment::current().runLoop().runUntilIdle();
                     return true;
                 });
}

}  // namespace tovimar::host
