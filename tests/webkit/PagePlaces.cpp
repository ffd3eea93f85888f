#include "PagePlaces.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "PageWorkRows.h"
#include "VirtualDisplay.h"
#include "ads/AdRequest.h"
#include "ads/AdSettings.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "router/WebsiteSenderRule.h"
#include "support/CommandUrlForms.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test::page_work {

namespace fs = std::filesystem;
using platform::ui::WebView;

namespace {

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The bytes of the WebAssembly module of work.spin: `spin(n)` loops n times,
// `forever()` never ends.
constexpr const char* kSpinModule =
    "0,97,115,109,1,0,0,0,1,9,2,96,1,127,1,127,96,0,0,3,3,2,0,1,7,18,2,4,115,112,105,110,0,0,7,102,111,114,101,118,"
    "101,114,0,1,10,26,2,16,0,3,64,32,0,65,1,107,34,0,13,0,11,32,0,11,7,0,3,64,12,0,11,11";

// The scripts of a page that does `row`'s work on `site`: the `work` object
// the rows use, the page's beat, then the row's own script: run as the page
// loads, or, `onStart`, once the site says the case has begun (WorkSite::start:
// the app's start page loads before a case begins, and a row's work may take
// the page away). The page asks by loading the site's `/go` as a script, which
// fails until then; no script of the app's starts it, which the engine would
// take for a user's action.
std::string workScripts(const WorkSite& site, const PageWork& row, bool onStart = false) {
    const std::string beat = site.url("/beat");
    // The site's origin, to which the rows' paths ("/work") are joined.
    std::string origin = site.url("");
    origin.pop_back();
    return "<script>var work = (function () {"
           "  var beats = 0; function beat() { var i = new Image(); i.src = '" +
           beat +
           "?from=page&n=' + (++beats); }"
           "  setInterval(beat, 100);"
           "  var spin = new Uint8Array([" +
           std::string(kSpinModule) +
           "]);"
           "  var prelude = 'var spinBytes = new Uint8Array([" +
           kSpinModule +
           "]); var beats = 0;"
           "    function beat() { fetch(\\'" +
           beat +
           "?from=worker&n=\\' + (++beats), {mode: \\'no-cors\\'})"
           ".catch(function () {}); }\\n';"
           "  return {"
           "    url: function (path) { return '" +
           origin +
           "' + path; },"
           "    spin: spin,"
           "    worker: function (source) { return new Worker(URL.createObjectURL(new Blob([prelude + source], "
           "{type: 'text/javascript'}))); },"
           "    tap: function (handler) { var a = document.createElement('a'); a.id = 'tap'; a.href = '#tap';"
           "      a.textContent = 'tap'; a.onclick = function (e) { e.preventDefault(); handler(); };"
           "      document.body.appendChild(a); }"
           "  };"
           "})();</script>"
           "<script>" +
           (onStart ? "work.start = function () {" + std::string(row.script) +
                          "};"
                          "(function wait() { var s = document.createElement('script'); s.src = '" +
                          origin +
                          "/go?' + Date.now(); s.onerror = function () { s.remove(); setTimeout(wait, 100); };"
                          "document.head.appendChild(s); })();"
                    : std::string(row.script)) +
           "</script>";
}

// The app's own script in every page of its bundle the cases show: a function
// the app calls (it logs a line and answers), and the page's beat, by which a
// case knows the app's page runs.
std::string appScript(const WorkSite& site) {
    return "function appCheck(n) { console.log('app line ' + n); return 'answer ' + n; }"
           "(function () { var beats = 0; setInterval(function () { var i = new Image(); i.src = '" +
           site.url("/beat") + "?from=app&n=' + (++beats); }, 100); })();";
}

// The sample bundle's start page, with the app's script, and `body` at the end of its body.
std::string startPage(const std::string& body) {
    std::string page = readText(sampleBundle() / "www/index.html");
    page = replaced(page, "<head>", "<head>\n<script src=\"appcheck.js\"></script>");
    return replaced(page, "</body>", body + "\n</body>");
}

// A script of the start page that embeds the outside page in a frame of its
// document, or of a shadow root in it (as a widget does).
std::string embedding(const WorkSite& site, bool shadow) {
    return "<script>(function () { var f = document.createElement('iframe'); f.src = '" + site.workUrl() +
           "'; f.id = 'outside';" +
           (shadow ? "var host = document.createElement('div'); document.body.appendChild(host);"
                     "host.attachShadow({mode: 'closed'}).appendChild(f);"
                   : "document.body.appendChild(f);") +
           "})();</script>";
}

// The ad server's answer: an in-house banner whose page is the work page.
std::string adReply(const WorkSite& site) {
    return "<?xml version=\"1.0\"?><ad type=\"banner\"><htmlString><![CDATA[" + site.workHtml(site.url("/left")) +
           "]]></htmlString></ad>";
}

// Whether `view` shows the work page of `site`.
bool showsWork(const WebView& view, const WorkSite& site) {
    return view.currentUrl().starts_with(site.workUrl()) || view.content().find(WorkSite::kMarker) != std::string::npos;
}

// Every web address in a start page link, with its text before and after it:
// the link with the address made "{work}". A link without one gives nothing.
std::vector<std::string> linksWithAWebAddress() {
    std::vector<std::string> out;
    const std::string page = readText(sampleBundle() / "www/index.html");
    static const std::regex href(R"re(href="([^"]*)")re");
    static const std::regex address(R"(https?://[A-Za-z0-9.:-]+(/[A-Za-z0-9._~%/-]*)?)");
    for (std::sregex_iterator it(page.begin(), page.end(), href), end; it != end; ++it) {
        const std::string link = replaced((*it)[1].str(), "&amp;", "&");
        std::smatch m;
        if (!std::regex_search(link, m, address)) continue;
        out.push_back(link.substr(0, m.position(0)) + "{work}" + link.substr(m.position(0) + m.length(0)));
    }
    return out;
}

// ---- runs on the recording engine ----

// The app on the recording engine with the place's page brought there.
struct DryRun {
    explicit DryRun(const Place& place) : site(quiet()) {
        TestAppOptions options;
        place.prepare(options, site, quiet());
        app = std::make_unique<TestApp>(options);
        // The app's exchanges with the site end before the clock moves on, as
        // in the host: what an answer brings lands at the moment it was asked
        // for, however fast the machine, so every run finds the same ways out.
        app->env().runLoop().setBackgroundWait([] { platform::HttpClient::waitForAll(10); });
        settle();
        place.open(*app, site);
        settle();
    }
    // The app does what falls due in the next seconds.
    void settle(double seconds = 3) {
        app->runUntilIdle();
        app->advance(seconds);
    }
    static const PageWork& quiet() {
        static const PageWork row{"Quiet", ""};
        return row;
    }

    WorkSite site;
    std::unique_ptr<TestApp> app;
};

std::string controlName(const platform::ui::Control& c) {
    if (!c.identifier().empty()) return c.identifier();
    auto actions = c.actionNames();
    return actions.empty() ? std::string() : "action=" + actions.front();
}

platform::ui::Control* controlNamed(TestApp& app, const std::string& name) {
    for (auto* c : controlsOnScreen(app))
        if (controlName(*c) == name) return c;
    return nullptr;
}

// When the main screen's ad has come, after the app's start.
constexpr double kAdComes = 21;

// How long the user looks at a place before taking a way out: long enough for
// the controls that wait before they take a tap (an ad's close button, 15 s).
constexpr double kLookingAt = 16;

// Place::takenOut, once the dry run has done what fell due.
bool takenOut(DryRun& run, const Place& place, const std::weak_ptr<platform::ui::View>& kept) {
    run.settle();
    return place.takenOut(*run.app, run.site, kept);
}

// Whether, after `out` (run in a new dry run of `place`, once the user has
// looked at the place a while), the place's view is taken out.
bool takesOut(const Place& place, const std::function<void(DryRun&, WebView&)>& out) {
    DryRun run(place);
    WebView* view = place.find(*run.app, run.site);
    if (!view) return false;
    std::weak_ptr<platform::ui::View> kept = view->shared_from_this();
    run.settle(kLookingAt);
    // The view may have gone on its own while the user looked: nothing is then
    // left to take out.
    const auto still = kept.lock();
    if (!still) return false;
    out(run, static_cast<WebView&>(*still));
    return takenOut(run, place, kept);
}

// The ways out of the place that `run` shows in `view`: its screen's controls,
// the commands any site may send, and a link of its page to another one where
// the view takes taps. `run` is used up.
std::vector<WayOut> waysOutOf(const Place& place, DryRun& run, WebView& view) {
    std::vector<WayOut> ways;
    // The controls that take a tap at once, and those that do once the user has looked a while.
    std::set<std::string> atOnce;
    for (auto* c : controlsOnScreen(*run.app)) atOnce.insert(controlName(*c));
    std::weak_ptr<platform::ui::View> kept = view.shared_from_this();
    run.settle(kLookingAt);
    std::vector<std::string> controls;
    for (auto* c : controlsOnScreen(*run.app))
        if (auto name = controlName(*c); !name.empty()) controls.push_back(name);
    if (const auto still = kept.lock(); still && view.receivesTouches()) {
        view.navigate(place.inStartPage()
                          ? platform::Url::fileUrl((run.app->bundle() / "www/left.html").string()).absoluteString()
                          : run.site.url("/left"),
                      platform::ui::NavigationType::LinkClicked);
        if (takenOut(run, place, kept))
            ways.push_back({WayOut::How::Leave, "#leave", "the user follows a link to another page"});
    }
    for (const auto& name : controls)
        if (takesOut(place, [&](DryRun& other, WebView&) {
                if (auto* c = controlNamed(*other.app, name)) c->tap();
            }))
            ways.push_back({WayOut::How::Tap, name, "the user taps " + name, atOnce.contains(name) ? 0 : kLookingAt});
    for (const Command& command : everyCommand()) {
        if (!router::WebsiteSenderRule::honouredFromAnySite(command.scheme)) continue;
        const std::string url = fullCommandUrl(command);
        if (takesOut(place, [&](DryRun&, WebView& v) { v.navigate(url, platform::ui::NavigationType::LinkClicked); }))
            ways.push_back({WayOut::How::Command, url, "the page sends " + std::string(command.scheme)});
    }
    return ways;
}

std::string describePlace(const Place& p) {
    switch (p.kind) {
        case Place::Kind::StartPage: return "the app's start page";
        case Place::Kind::FrameInStartPage: return "an outside frame in the app's start page";
        case Place::Kind::FrameInShadowRoot: return "an outside frame in a shadow root of the app's start page";
        case Place::Kind::Ad: return "the app's ad (" + p.view + " of " + p.screen + ")";
        case Place::Kind::FromLink: {
            const auto colon = p.link.find(':');
            const std::string by = p.link.starts_with("{work}") ? std::string("a link to a site")
                                                                : "the command " + p.link.substr(0, colon);
            return p.view + " of " + p.screen + ", opened by " + by + " of the start page";
        }
    }
    return "";
}

std::vector<Place> findPlaces() {
    std::vector<Place> candidates = {{.kind = Place::Kind::StartPage},
                                     {.kind = Place::Kind::FrameInStartPage},
                                     {.kind = Place::Kind::FrameInShadowRoot},
                                     {.kind = Place::Kind::Ad}};
    for (const auto& link : linksWithAWebAddress()) candidates.push_back({.kind = Place::Kind::FromLink, .link = link});
    std::vector<Place> places;
    std::optional<std::vector<WayOut>> startPageWays;
    for (Place candidate : candidates) {
        DryRun run(candidate);
        WebView* view = candidate.find(*run.app, run.site);
        if (!view) continue;
        candidate.screen = screenOf(*run.app, *view);
        candidate.view = view->transcriptName();
        candidate.name = describePlace(candidate);
        // A frame goes where its page goes.
        if (!candidate.inStartPage() || !startPageWays) candidate.ways = waysOutOf(candidate, run, *view);
        if (candidate.inStartPage()) {
            if (!startPageWays) startPageWays = candidate.ways;
            candidate.ways = *startPageWays;
        }
        places.push_back(std::move(candidate));
    }
    return places;
}

void collectViews(platform::ui::View& v, std::vector<platform::ui::View*>& out, std::set<platform::ui::View*>& seen) {
    if (!seen.insert(&v).second) return;
    out.push_back(&v);
    for (const auto& s : v.subviews()) collectViews(*s, out, seen);
}

// Every view on screen: the key window's, and those of the screens presented.
std::vector<platform::ui::View*> viewsOnScreen(TestApp& app) {
    std::vector<platform::ui::View*> out;
    std::set<platform::ui::View*> seen;
    auto* window = app.application().keyWindow();
    if (!window) return out;
    collectViews(*window, out, seen);
    for (auto* screen = window->rootViewController().get(); screen; screen = screen->presentedViewController().get())
        if (auto* v = screen->viewIfLoaded()) collectViews(*v, out, seen);
    return out;
}

}  // namespace

// ---- the site ----

WorkSite::WorkSite(const PageWork& row) : row_(row) {
    server.reply("/work", htmlReply(workHtml(url("/left"))));
    // The page the user goes on to tells that it runs, as the app's pages do.
    server.reply("/left", htmlReply("<p>left</p><script>var beats = 0; setInterval(function () { var i = new Image();"
                                    "i.src = '" +
                                    url("/beat") + "?from=on&n=' + (++beats); }, 100);</script>"));
    // Not before the case has begun (start).
    server.reply("/go", {404, "", "text/plain", {}});
    server.reply("/clock", htmlReply("<p>clock</p><script>var beats = 0; setInterval(function () { var i = new Image();"
                                     "i.src = '" +
                                     url("/beat") + "?from=clock&n=' + (++beats); }, 100);</script>"));
    // The pages of the row's own.
    for (const auto& [path, html] : row.pages) server.reply(path, htmlReply(html));
    server.reply(adPath(), {200, adReply(*this), "text/xml", {}});
}

std::string WorkSite::adPath() {
    std::string path(ads::kAdRequestPath);
    return path.substr(0, path.find('?'));
}

void WorkSite::adShown() { server.reply(adPath(), {200, "<?xml version=\"1.0\"?><ad type=\"noAd\"/>", "text/xml", {}}); }

void WorkSite::start() { server.reply("/go", {200, "work.start();", "text/javascript", {}}); }

std::string WorkSite::workHtml(const std::string& leave) const {
    return "<!DOCTYPE html><html><body><p id=\"work\">" + std::string(kMarker) + "</p><a id=\"leave\" href=\"" + leave +
           "\">on</a>" + workScripts(*this, row_) + "</body></html>";
}

std::size_t WorkSite::beats(const std::string& from) const {
    std::size_t n = 0;
    for (const auto& r : server.requestsTo("/beat"))
        if (r.query.starts_with("from=" + from + "&")) ++n;
    return n;
}

// ---- places ----

void Place::prepare(TestAppOptions& options, const WorkSite& site, const PageWork& row) const {
    options.bundleFiles["www/appcheck.js"] = appScript(site);
    options.bundleFiles["www/left.html"] =
        "<!DOCTYPE html><html><head><script src=\"appcheck.js\"></script></head><body><p>left</p></body></html>";
    std::string body;
    switch (kind) {
        case Kind::StartPage:
            body = "<a id=\"leave\" href=\"left.html\">on</a>" + workScripts(site, row, true);
            break;
        case Kind::FrameInStartPage: body = "<a id=\"leave\" href=\"left.html\">on</a>" + embedding(site, false); break;
        case Kind::FrameInShadowRoot: body = "<a id=\"leave\" href=\"left.html\">on</a>" + embedding(site, true); break;
        case Kind::FromLink: break;
        case Kind::Ad: {
            // The app's configuration asks for its in-house banner, from the site's ad server.
            options.bundleFiles["www/tovimar.xml"] =
                replaced(readText(sampleBundle() / "www/tovimar.xml"), "<brezmontiPhone>False</brezmontiPhone>",
                         "<brezmontiPhone>True</brezmontiPhone>");
            options.settings[ads::settings::kAdServer] = site.url("");
            options.settings[ads::settings::kPublicIpPage] = site.url("/cgi-bin/check_ip.cgi");
            break;
        }
    }
    options.bundleFiles["www/index.html"] = startPage(body);
}

void advanceLive(TestApp& app, double seconds) {
    auto& loop = app.env().runLoop();
    const double until = loop.now() + seconds;
    const auto start = std::chrono::steady_clock::now();
    // Until the clock is there and what fell due before then has run: a step
    // that a page's flood of calls at one moment made give up moves the clock
    // on and leaves what was due (a control's timer, say) for later.
    auto due = [&] {
        const double next = loop.nextDueTime();
        return next >= 0 && next < until;
    };
    while ((loop.now() < until || due()) &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kLiveWaitSeconds)
        loop.advance(std::max(0.0, until - loop.now()), 30);
}

void Place::open(TestApp& app, WorkSite& site) const {
    // The app's start page does its work from now on.
    if (kind == Kind::StartPage) site.start();
    if (kind == Kind::FromLink) app.navigate(replaced(link, "{work}", site.workUrl()));
    // The main screen reads its configuration 20 s after it appears, and asks
    // for its ad then: the ad comes once the ad server has answered.
    if (kind == Kind::Ad) {
        advanceLive(app, kAdComes);
        app.env().runLoop().runUntil([&] { return find(app, site) != nullptr; }, 20);
        site.adShown();
    }
}

bool Place::takenOut(TestApp& app, const WorkSite& site, const std::weak_ptr<platform::ui::View>& kept) const {
    auto still = kept.lock();
    return !still || find(app, site) != still.get();
}

WebView* Place::find(TestApp& app, const WorkSite& site) const {
    for (auto* view : webViewsOnScreen(app))
        // (the start page's own work may take its view to the site's page)
        if (inStartPage() ? showsStartPage(*view) || (kind == Kind::StartPage && showsWork(*view, site))
                          : showsWork(*view, site))
            return view;
    return nullptr;
}

const std::vector<Place>& everyPlace() {
    static const std::vector<Place> places = findPlaces();
    return places;
}

std::vector<WebView*> webViewsOnScreen(TestApp& app) {
    std::vector<WebView*> out;
    for (auto* v : viewsOnScreen(app))
        if (auto* web = dynamic_cast<WebView*>(v)) out.push_back(web);
    return out;
}

std::string screenOf(TestApp& app, const platform::ui::View& view) {
    std::string found;
    auto* window = app.application().keyWindow();
    if (!window) return found;
    for (auto* screen = window->rootViewController().get(); screen; screen = screen->presentedViewController().get())
        if (auto* v = screen->viewIfLoaded(); v && (v == &view || view.isDescendantOf(v))) found = screen->className();
    return found;
}

std::vector<platform::ui::Control*> controlsOnScreen(TestApp& app) {
    std::vector<platform::ui::Control*> out;
    for (auto* v : viewsOnScreen(app))
        if (auto* c = dynamic_cast<platform::ui::Control*>(v);
            c && c->enabled() && c->receivesTouches() && !c->actionNames().empty())
            out.push_back(c);
    return out;
}

bool showsStartPage(const WebView& view) {
    const std::string url = view.currentUrl();
    return url.substr(0, url.find('#')).ends_with("/www/index.html");
}

}  // namespace tovimar::test::page_work
