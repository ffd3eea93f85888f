// The scenario commands every app has: help, navigation, time, the screen,
// taps, rotation, background and foreground, opening by URL, script answers,
// the network, plugin calls, lock-screen buttons and quitting.

#include <cmath>
#include <sstream>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/text/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebView.h"

namespace tovimar::host {

using namespace platform::ui;

std::string expandPaths(std::string text) {
    auto& env = platform::Environment::current();
    for (const auto& [name, folder] : {std::pair<std::string, std::string>{"<bundle>", env.bundle().root().string()},
                                       {"<home>", env.sandbox().home().string()}})
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + folder.size()))
            text.replace(at, name.size(), folder);
    return text;
}

WebContainerViewController* rootContainer() {
    auto* window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return dynamic_cast<WebContainerViewController*>(window->rootViewController().get());
}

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
    // A text field without a name is found by its placeholder.
    if (auto* field = dynamic_cast<TextField*>(control); field && field->placeholder == what) return control;
    return nullptr;
}

namespace {

// A tap recogniser on screen whose action is `what`, topmost first.
TapGestureRecognizer* findTapRecognizer(Window& window, const std::string& what) {
    for (const auto& r : visibleRecognizers(window, "Tap"))
        for (const auto& name : r->actionNames())
            if (name == what) return static_cast<TapGestureRecognizer*>(r.get());
    return nullptr;
}

// A visible search bar whose identifier is `what`, topmost first.
SearchBar* findSearchBar(View& root, const std::string& what) {
    if (root.hidden() || root.alpha() <= 0) return nullptr;
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* found = findSearchBar(**it, what)) return found;
    auto* bar = dynamic_cast<SearchBar*>(&root);
    return bar && bar->identifier() == what ? bar : nullptr;
}

bool help(Scenario& s, const Arguments&) {
    s.out() << s.help();
    if (platform::Environment::hasCurrent()) {
        auto& env = platform::Environment::current();
        s.out() << "  In this run <home> is " << env.sandbox().home().string() << " and <bundle> is "
                << env.bundle().root().string() << ".\n";
    }
    return true;
}

bool quit(Scenario& s, const Arguments&) {
    Application::shared().terminate();
    settle();
    s.requestQuit();
    return true;
}

// The longest wait a line asks for: a day, whose timers a run still gets through.
constexpr double kLongestWait = 86400;

bool wait(Scenario& s, const Arguments& args) {
    auto seconds = parseNumber(args.text());
    if (!seconds || *seconds < 0 || *seconds > kLongestWait) {
        s.fail("wait needs a number of seconds from 0 to 86400 (a day)");
        return false;
    }
    auto& loop = platform::Environment::current().runLoop();
    // On the virtual clock, requests under way (to loopback servers) end first,
    // so their answers land in the same turn of every run.
    if (loop.clockKind() == platform::RunLoop::ClockKind::Virtual && !platform::HttpClient::waitForAll(waitTimeLeft()))
        s.warn(gaveUpWaiting(settleLimit(), "network exchanges"));
    // The virtual clock runs the timers due meanwhile (a playing player's
    // ticks, a recorder's takes) as fast as the machine can, for at most the
    // settle limit of real time; past it the clock stays where they got to.
    const double from = loop.now();
    if (!loop.advance(*seconds, settleLimit())) {
        std::ostringstream what;
        what << "the app's timers, which moved the virtual clock " << loop.now() - from << " s of the " << *seconds
             << " s asked (it stays there)";
        s.warn(gaveUpWaiting(settleLimit(), what.str()));
    }
    if (loop.takeGaveUp()) s.warn(gaveUpWaiting(settleLimit(), "calls that kept falling due at one moment"));
    return true;
}

bool navigate(Scenario& s, const Arguments& args) {
    auto* c = rootContainer();
    if (!c || !c->webView()) {
        s.fail("the app shows no page");
        return false;
    }
    if (args.empty()) {
        s.fail("navigate needs a URL");
        return false;
    }
    bool allowed =
        c->webView()->navigate(expandTranscriptAliases(expandPaths(args.text())), NavigationType::LinkClicked);
    s.out() << "  navigation " << (allowed ? "allowed" : "refused") << "\n";
    settle();
    return true;
}

bool show(Scenario& s, const Arguments&) {
    settle();
    auto& env = platform::Environment::current();
    s.out() << shortenPaths(dumpScreen(), env.bundle().root().string(), env.sandbox().home().string());
    return true;
}

// "tap alert BUTTON" and "tap sheet BUTTON" tap a button of the alert or action
// sheet on top; "tap TEXT" any visible control so named.
bool tap(Scenario& s, const Arguments& args) {
    settle();
    auto& app = Application::shared();
    const bool onAlert = args.size() >= 2 && args[0] == "alert";
    const bool onSheet = args.size() >= 2 && args[0] == "sheet";
    if (args.size() == 2 && (args[0] == "pin" || args[0] == "callout")) return tapMapPin(s, args);
    if (onAlert) {
        std::string button = args.text(1);
        auto alert = app.topAlert();
        if (!alert || !alert->tapButton(button)) {
            s.fail("no alert button '" + shownInError(button) + "'");
            return false;
        }
    } else if (onSheet) {
        std::string button = args.text(1);
        auto sheets = app.visibleActionSheets();
        if (sheets.empty() || !sheets.back()->tapButton(button)) {
            s.fail("no action-sheet button '" + shownInError(button) + "'");
            return false;
        }
    } else {
        std::string what = args.text();
        Window* window = app.keyWindow();
        Control* control = window ? findControl(*window, what) : nullptr;
        // A tap into a search bar gives it the focus, so that `type` fills it.
        SearchBar* bar = !control && window ? findSearchBar(*window, what) : nullptr;
        // A tap on a view that a tap recogniser watches (named by its action).
        TapGestureRecognizer* recognizer = !control && !bar && window ? findTapRecognizer(*window, what) : nullptr;
        if (recognizer) {
            auto keep = recognizer->shared_from_this();
            if (!recognizer->tap()) {
                s.fail("the tap '" + shownInError(what) + "' was not taken");
                return false;
            }
        } else if (bar) {
            if (!bar->becomeFirstResponder()) {
                s.fail("the search bar '" + shownInError(what) + "' does not take the focus");
                return false;
            }
        } else {
            // The tap may close what holds the control (an OK button removes its
            // panel), so the control is kept alive until the tap is done with.
            auto keep = control ? control->weak_from_this().lock() : nullptr;
            if (!control || !control->tap()) {
                s.fail("nothing to tap named '" + shownInError(what) + "'");
                return false;
            }
            // A touch in a text field asks for the focus (the field's delegate may refuse it).
            if (auto* field = dynamic_cast<TextField*>(control)) field->becomeFirstResponder();
        }
    }
    settle();
    return true;
}

bool rotate(Scenario& s, const Arguments& args) {
    const std::string turn = args.text();
    platform::Orientation o;
    if (turn == "portrait")
        o = platform::Orientation::Portrait;
    else if (turn == "landscape" || turn == "landscape-left")
        o = platform::Orientation::LandscapeLeft;
    else if (turn == "landscape-right")
        o = platform::Orientation::LandscapeRight;
    else if (turn == "upside-down")
        o = platform::Orientation::PortraitUpsideDown;
    else {
        s.fail("rotate needs portrait or landscape");
        return false;
    }
    platform::Device::current().setOrientation(o);
    settle();
    return true;
}

bool background(Scenario&, const Arguments&) {
    Application::shared().enterBackground();
    settle();
    return true;
}

bool foreground(Scenario&, const Arguments&) {
    Application::shared().enterForeground();
    settle();
    return true;
}

// What keeps the app running in the background now, or that it is suspended.
bool awake(Scenario& s, const Arguments&) {
    settle();
    auto& app = Application::shared();
    std::string line;
    if (app.state() != ApplicationState::Background) {
        line = "the app is in the foreground";
    } else if (app.isSuspended()) {
        line = "nothing, the app is suspended";
    } else {
        for (const auto& reason : app.backgroundActivity()) {
            line += (line.empty() ? "" : ", ") + reason;
            if (reason == "background task")
                line += " (" + std::to_string(static_cast<long>(std::ceil(app.backgroundTimeRemaining()))) + " s left)";
        }
        if (line.empty()) line = "nothing";
    }
    s.out() << "  awake: " << line << "\n";
    return true;
}

bool open(Scenario& s, const Arguments& args) {
    if (args.empty()) {
        s.fail("open needs a URL");
        return false;
    }
    auto url = platform::Url::parse(args.text());
    bool handled = Application::shared().openFromOutside(url, "com.example.other");
    s.out() << "  open " << (handled ? "handled" : "not handled") << "\n";
    settle();
    return true;
}

// SCRIPT and VALUE stand on either side of the first word "=>" (an empty value
// is written "").
bool answer(Scenario& s, const Arguments& args) {
    std::size_t arrow = 0;
    while (arrow < args.size() && args[arrow] != "=>") ++arrow;
    if (arrow == 0 || arrow + 1 >= args.size()) {
        s.fail("answer needs 'SCRIPT => VALUE'");
        return false;
    }
    ScriptResponder::current().answer(args.text(0, arrow), args.text(arrow + 1));
    return true;
}

bool offline(Scenario& s, const Arguments& args) {
    auto on = onOff(args.text());
    if (!on) {
        s.fail("offline needs on or off");
        return false;
    }
    NetworkConditions::current().offline = *on;
    return true;
}

bool exec(Scenario& s, const Arguments& args) {
    const std::string& service = args[0];
    const std::string& action = args[1];
    std::string json = args.text(2);
    auto arguments = platform::parseJson(json.empty() ? "[]" : json);
    if (service.empty() || action.empty() || !arguments || !arguments->is_array()) {
        s.fail("exec needs SERVICE ACTION and a JSON array of arguments");
        return false;
    }
    auto* c = rootContainer();
    static int callbackNumber = 0;
    bool ok = c && c->pageExec(service, action, *arguments, service + std::to_string(++callbackNumber));
    s.out() << "  plugin call " << (ok ? "accepted" : "refused") << "\n";
    settle();
    return true;
}

// The subtypes of the lock screen's and the headset's buttons: play (100) to
// previous track (105), then the four of seeking back and forth (106 to 109).
constexpr long kFirstRemoteSubtype = 100;
constexpr long kLastRemoteSubtype = 109;

bool remote(Scenario& s, const Arguments& args) {
    auto subtype = args.size() == 1 ? wholeNumber(args[0]) : std::nullopt;
    if (!subtype || *subtype < kFirstRemoteSubtype || *subtype > kLastRemoteSubtype) {
        s.fail("remote needs a button's subtype from 100 to 109");
        return false;
    }
    bool delivered = Application::shared().deliverRemoteControlEvent(static_cast<int>(*subtype));
    s.out() << "  remote event " << (delivered ? "delivered" : "not delivered") << "\n";
    settle();
    return true;
}

const HostCommands registration{
    {"help", "help                      this list", &help},
    {"quit", "quit                      end the app and the host", &quit},
    {"wait",
     "wait SECONDS              let time pass (at most 86400, a day); on the virtual clock the app's timers due "
     "meanwhile run at once, for at most host.settleSeconds of real time: past that the line warns and the clock "
     "stays where they got to",
     &wait},
    {"navigate", "navigate URL              the page follows a link to URL (<bundle>, <home>: the app's folders)",
     &navigate},
    {"show", "show                      print the screen", &show},
    {"tap",
     "tap TEXT | tap alert BUTTON | tap sheet BUTTON | tap pin N | tap callout N (TEXT: a control's title, image "
     "name, id or action, as 'show' prints them (\"Done\", image=back1.png, id=..., action=...); a text field's "
     "placeholder, a search bar's id, or the action of a view's tap recogniser; N: a map pin from 0)",
     &tap},
    {"rotate", "rotate portrait|landscape|landscape-right|upside-down", &rotate},
    {"background", "background                the user leaves the app", &background},
    {"foreground", "foreground                the user returns to the app", &foreground},
    {"awake", "awake                     what keeps the app running in the background, or that it is suspended",
     &awake},
    {"open", "open URL                  another app opens this one by URL", &open},
    {"answer",
     "answer SCRIPT => VALUE    the page answers SCRIPT with VALUE (recording engine; a page that runs answers itself)",
     &answer},
    {"offline", "offline on|off            take the network away or give it back", &offline},
    {"exec", "exec SERVICE ACTION [JSON-ARRAY]  the page calls a plugin", &exec},
    {"remote",
     "remote SUBTYPE            a lock-screen button: 100 play, 101 pause, 102 stop, 103 play/pause, 104 next, 105 "
     "previous, 106-109 seeking",
     &remote},
};

}  // namespace

}  // namespace tovimar::host
