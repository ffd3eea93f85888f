#pragma once
// Where a page can sit in the app, and how the user closes or leaves each
// place, found from what the app does rather than from a list: the app's start
// page, an outside frame in it (as a page embeds one, in its document or in a
// shadow root), every web view that shows an outside page when the user
// follows a link of the start page that carries a web address (the address
// made the outside page's), and the web view of the app's own ad. Each is found
// in a run of the app on the recording engine (fast, on the virtual clock),
// which also finds the ways out of it: each control on screen whose tap takes
// the place's view out of the window or to another page, each command any
// site may send that does, sent from the place's page, and the user's link to
// another page where the view takes the user's taps.
//
// The outside page lives on a site of its own (a loopback server, `WorkSite`),
// whose page `/work` is the one a case brings to the place.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace platform::ui {
class WebView;
}  // namespace platform::ui

namespace tovimar::test::page_work {

struct PageWork;

// The site of the outside page: `/work` (the work page, `workHtml`), `/go`
// (once the case has begun, start), `/left`
// (a page to go on to), `/beat` (where the pages tell they run), `/clock` (a
// page that only tells it runs), the ad server's answers (the work page as the
// first ad, no ad after it: adShown), and the pages of the row's own
// (PageWork::pages).
class WorkSite {
public:
    explicit WorkSite(const PageWork& row);
    std::string url(const std::string& path) const { return server.url(path); }
    std::string workUrl() const { return url("/work"); }
    // A text in the work page only (the ad's page has no address of its own).
    static constexpr const char* kMarker = "tovimar-page-work";
    // The work page, with its links to go on to `leave`.
    std::string workHtml(const std::string& leave) const;
    // The case has begun: a page that waits for it (the app's start page) does its work.
    void start();
    // The ad is on show: the site has no more. The banner asks again every 10 s,
    // and a new ad would replace the view that is the place: so the ad on show
    // stays until the user takes it out, whenever the banner's later answers land.
    void adShown();
    // The beats heard from `from` ("page", "worker", "app") so far.
    std::size_t beats(const std::string& from) const;

    LoopbackServer server;

private:
    // Where the app asks the site for its ad.
    static std::string adPath();
    const PageWork& row_;
};

// How a way out of a place is taken.
struct WayOut {
    enum class How { Tap, Command, Leave };
    How how = How::Leave;
    std::string what;  // the control (its identifier or action), or the command's address
    std::string name;  // as a case names it
    // Seconds the user looks at the place before the control takes a tap (an ad's close button waits).
    double after = 0;
};

// A place a page can sit in, and how it gets there.
struct Place {
    enum class Kind { StartPage, FrameInStartPage, FrameInShadowRoot, FromLink, Ad };
    Kind kind = Kind::StartPage;
    std::string link;    // FromLink: the start page's link, its web address made "{work}"
    std::string screen;  // the screen whose view holds the place's web view
    std::string view;    // the web view's identifier
    std::string name;
    std::vector<WayOut> ways;

    // Whose page does the work: the app's own (its start page) or an outside one.
    bool outside() const { return kind != Kind::StartPage; }
    // Whether the place's view is the one that shows the app's start page.
    bool inStartPage() const {
        return kind == Kind::StartPage || kind == Kind::FrameInStartPage || kind == Kind::FrameInShadowRoot;
    }
    // Before the app starts: the bundle and settings that put the page there.
    void prepare(TestAppOptions& options, const WorkSite& site, const PageWork& row) const;
    // Once the app runs: what brings the page there.
    void open(TestApp& app, WorkSite& site) const;
    // The web view of the place (showing the work page), if there is one now.
    platform::ui::WebView* find(TestApp& app, const WorkSite& site) const;
    // Whether the place's view, which showed the work page as `kept`, is gone
    // from every screen or shows another page. A screen that only covers it
    // (one its page's command opened, say) leaves it where it was, and its
    // page runs on there, as it does under any screen.
    bool takenOut(TestApp& app, const WorkSite& site, const std::weak_ptr<platform::ui::View>& kept) const;
};

// Every place the app has, with its ways out (found once, then kept).
const std::vector<Place>& everyPlace();

// Whether `view` shows the app's start page (whatever fragment the page has
// moved to: a page moving within itself stays in its place).
bool showsStartPage(const platform::ui::WebView& view);

// Every web view on screen now: in the key window and in the screens presented.
std::vector<platform::ui::WebView*> webViewsOnScreen(TestApp& app);
// The class of the screen whose view holds `view`.
std::string screenOf(TestApp& app, const platform::ui::View& view);
// The enabled, visible controls that take a tap, in the order of the screen's views.
std::vector<platform::ui::Control*> controlsOnScreen(TestApp& app);
// Moves the live app's virtual clock on by `seconds`, running what falls due
// meanwhile (all of it, before it returns).
// A page busy with its work may hold each step of the clock (the run loop
// gives up on a step after some real seconds): it goes on in steps until the
// clock is there, however slow the machine, within kLiveWaitSeconds of real
// time in all.
void advanceLive(TestApp& app, double seconds);

}  // namespace tovimar::test::page_work
