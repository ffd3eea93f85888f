// What a page can make the app spend, as one generated test on the live
// engine: every kind of page work (PageWorkRows.h, a row each) from every
// place a page can sit and with every way the user closes or leaves that place
// (PagePlaces.h, found from what the app does). Each case checks the same
// invariants:
// - the app's own page calls answer within the script limit and a second (the
//   app's wait for them): a page's work never holds the app longer; and where
//   the work is an outside page's, each call reaches a page of the app that
//   runs its scripts (the page's answer, or, where the engine had to load the
//   page again, in the page loaded again);
// - where the work is an outside page's, the app's own page's lines reach the
//   record (what the host prints as the transcript);
// - the app and the engine stay under the stated memory bounds (below): no
//   page process holds more than kEnginePageProcessBoundMB, the app grows by
//   no more than kAppGrowthBoundMB, and its record by no more than
//   kRecordEventsPerSecond events a second;
// - one tap of the user opens at most one outside window, and none opens
//   without one (the app's own page may open another app by its own script:
//   outsideWindows);
// - nothing of the page runs once its place is closed or left (its page, its
//   workers): the site hears from neither while the app's page runs on;
// - the main screen ends with a page and a control.
//
// Outcomes, not timings: each step waits for what the pages say they did (a
// page, a worker and the app's page each tell their site that they run, ten
// times a second), within limits of seconds that only bound how long a case
// takes. What must answer has room (kRoomyScriptLimit), and what the script
// limit must stop gets the short limit (kStoppingScriptLimit, the rows marked
// `stopped`), as the other live tests have them.
//
// `make test` runs a fixed sample that reaches every row and every place: each
// row once, in the place its number turns to, and the place's way out that
// turns with it (casesOf). The rows are run by thirds, three entries that
// ctest can run side by side. TOVIMAR_EVERY_PAGE_WORK=1 runs every case.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcesses.h"
#include "LiveEngineTest.h"
#include "PagePlaces.h"
#include "PageWorkRows.h"
#include "VirtualDisplay.h"
#include "host/Host.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/WebView.h"
#include "support/ScreenControl.h"
#include "support/TestApp.h"

namespace tovimar::test::page_work {
namespace {

using platform::ui::WebView;

// ---- the stated bounds ----

// No page process of the engine holds more than this of its own, in MB (a
// quiet page's holds a few tens; the libraries it maps are not counted, as the
// limit does not count them): the memory limit of a page process
// (web.pageProcessMemoryBytes, 1 GiB), and a quarter more for what a page
// filling memory as fast as it can (a GB a second or so) adds between two
// looks of the program's watch of its memory (every 10 ms, from outside the
// process, however busy the machine) before the watch ends the process. One
// that passes it is ended by the test at once.
constexpr double kEnginePageProcessBoundMB = 1280;
// The app's own memory grows by no more than this during a case, in MB: what
// it keeps of pages is bounded far below it (its texts to the budget below);
// the rest is the engine's side in the app's process. (What the sanitizers
// hold of freed memory, up to 256 MB of quarantine, is not the app's and is
// not counted: ownResidentMB.)
constexpr double kAppGrowthBoundMB = 300;
// What the pages can make the app keep in its record, in events a second of
// the case: the messages a page may send (100 a second), its navigations (5),
// a line a second for each thing dropped, and the app's own.
constexpr double kRecordEventsPerSecond = 150;
// How long the app waits, as the host does after each line, for what the
// engine has under way (host.settleSeconds): room for the page's answer within
// the roomy script limit and its second.
constexpr const char* kCaseSettleLimit = "4";
// The budget of the pages' texts the cases give (web.pageTextBudgetBytes): a
// page logging at the rate it may spends it within a second, so a case shows
// whether an outside page can spend what the app's own pages need.
constexpr const char* kCaseTextBudget = "1048576";

bool everyCase() {
    const char* all = std::getenv("TOVIMAR_EVERY_PAGE_WORK");
    return all && std::string(all) == "1";
}

std::size_t rowIndex(const PageWork& row) { return static_cast<std::size_t>(&row - pageWorkRows().data()); }

struct Case {
    const PageWork* row;
    const Place* place;
    const WayOut* way;  // none: the place has no way out
};

// The cases of `row`: with every place and every way out of it, or, in the
// fixed sample, one: the row's number turns the places over (row r at place r
// modulo their number), and each time round the places it turns that place's
// ways out over, so that every row, every place and, with rows enough, every
// way out has a case.
std::vector<Case> casesOf(const PageWork& row) {
    std::vector<Case> out;
    const auto& places = everyPlace();
    if (places.empty()) return out;
    const std::size_t r = rowIndex(row);
    for (std::size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        if (!everyCase() && p != r % places.size()) continue;
        if (place.ways.empty()) {
            out.push_back({&row, &place, nullptr});
            continue;
        }
        const std::size_t sampledWay = r / places.size() % place.ways.size();
        for (std::size_t w = 0; w < place.ways.size(); ++w)
            if (everyCase() || w == sampledWay) out.push_back({&row, &place, &place.ways[w]});
    }
    return out;
}

std::string caseName(const Case& c) {
    return std::string(c.row->name) + " in " + c.place->name + "; then " +
           (c.way ? c.way->name : std::string("(no way out)"));
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One case: the app on the live engine with the work page in its place.
class LiveCase {
public:
    explicit LiveCase(const Case& c) : c_(c), site_(*c.row) {
        TestAppOptions options;
        c.place->prepare(options, site_, *c.row);
        options.settings[platform::ui::kWebEngineSetting] = platform::ui::kLiveWebEngine;
        limit_ = c.row->stopped ? kStoppingScriptLimit : kRoomyScriptLimit;
        options.settings[platform::ui::kScriptTimeoutKey] = limit_;
        options.settings[platform::ui::kPageTextBudgetBytesKey] = kCaseTextBudget;
        options.settings[std::string(platform::kSettleLimitSetting)] = kCaseSettleLimit;
        options.launch = false;
        app_ = std::make_unique<TestApp>(options);
        // The app's waits are the host's: a settle waits for the engine within
        // its limit, and calls that keep falling due at one moment hold it no longer.
        host::setRunLoopLimits(app_->env().runLoop());
        app_->launch();
    }

    void run() {
        WebView& page = app_->pageWebView();
        // (An outside frame in it that holds its process as it loads has the
        // page ended and loaded again without it: room for that on a busy machine.)
        ASSERT_TRUE(waitFor([&] { return !page.isLoading() && showsStartPage(page); }, kLiveWaitSeconds))
            << "the app's start page shows: " << page.currentUrl();
        MemoryWatch watch(kEnginePageProcessBoundMB);
        const double ownBefore = ownResidentMB();
        const std::size_t eventsBefore = recorder().events().size();
        const auto start = std::chrono::steady_clock::now();

        // A page of the test's own, in a view of its own, that only tells its
        // site it runs: the clock by which a case knows the engine's pages had
        // time to run (WebView is shown in no screen of the app).
        clock_ = std::make_shared<WebView>(platform::ui::Rect(0, 0, 100, 100));
        clock_->loadRequest(platform::ui::URLRequest::withString(site_.url("/clock")));
        c_.place->open(*app_, site_);
        // The place shows the work page once its load is done, or once the
        // page has told its site it runs (a page that loads itself again and
        // again is never done loading).
        WebView* view = nullptr;
        ASSERT_TRUE(waitFor([&] {
            view = c_.place->find(*app_, site_);
            return view && (!view->isLoading() || site_.beats("page") > 0);
        })) << "the place shows the work page";
        std::weak_ptr<platform::ui::View> kept = view->shared_from_this();

        // The work runs: the app calls its page three times, each once the
        // work has told its site five more times that it runs (half a second
        // of its own time), or once it has kept from telling for 3 s.
        for (int n = 1; n <= 3; ++n) {
            const std::size_t target = workBeats() + 5;
            waitFor([&] { return workBeats() >= target; }, 3);
            callTheApp();
        }
        // The user taps the page once, where the view takes taps (and the page has something to tap).
        if (auto still = kept.lock(); still && still->receivesTouches() && !c_.place->inStartPage() &&
                                      static_cast<WebView*>(still.get())->clickElement("#tap"))
            ++taps_;
        settle();
        expectBounded(watch, ownBefore, eventsBefore, start, "while the work runs");

        if (c_.way) {
            ASSERT_NO_FATAL_FAILURE(takeTheWayOut(kept));
            expectNothingRunsAfterTheWayOut();
        }
        settle();
        callTheApp();
        expectBounded(watch, ownBefore, eventsBefore, start, "at the end");
        expectTheAppsCallsAnswered();
        expectTheMainScreenLeadsOn();
    }

private:
    bool waitFor(const std::function<bool()>& done, double seconds = 20) {
        return app_->env().runLoop().runUntil(done, seconds);
    }
    void settle() { host::settle(); }
    platform::Recorder& recorder() { return app_->env().recorder(); }
    std::size_t workBeats() const { return site_.beats("page") + site_.beats("worker"); }

    // The app calls its own page, as it does: the page answers, logs a line.
    void callTheApp() {
        const int n = static_cast<int>(calls_.size()) + 1;
        WebView& page = app_->pageWebView();
        // Whether the main screen shows a page of the app's (and not a site a link took it to).
        const bool appPage = page.currentUrl().starts_with("file:");
        const auto asked = std::chrono::steady_clock::now();
        std::string answer = page.stringByEvaluatingJavaScriptFromString("appCheck(" + std::to_string(n) + ")");
        calls_.push_back({n, answer, secondsSince(asked), appPage});
    }

    void expectBounded(const MemoryWatch& watch, double ownBefore, std::size_t eventsBefore,
                       std::chrono::steady_clock::time_point start, const char* when) {
        const MemoryWatch::Peaks peaks = watch.peaks();
        for (const auto& [pid, p] : peaks.engine)
            EXPECT_LE(p.residentMB, kEnginePageProcessBoundMB)
                << "the engine's process " << pid << " (" << p.name << ") held " << p.residentMB << " MB " << when;
        for (const auto& p : peaks.ended)
            ADD_FAILURE() << "the engine's process " << p.pid << " (" << p.name << ") passed "
                          << kEnginePageProcessBoundMB << " MB (" << p.residentMB << " MB) " << when
                          << ": the test ended it";
        EXPECT_LE(peaks.ownMB - ownBefore, kAppGrowthBoundMB)
            << "the app grew by " << peaks.ownMB - ownBefore << " MB " << when;
        const std::size_t added = recorder().events().size() - eventsBefore;
        const double seconds = secondsSince(start);
        EXPECT_LE(static_cast<double>(added), kRecordEventsPerSecond * (seconds + 1))
            << "the record grew by " << added << " events in " << seconds << " s " << when
            << "; the kinds: " << kindsSince(eventsBefore);
        const auto opened = outsideWindows();
        EXPECT_LE(opened.size(), taps_) << "outside windows opened for " << taps_ << " taps of the user " << when
                                        << ": " << ::testing::PrintToString(opened);
    }

    // What the app opened outside itself that counts against the user's taps:
    // every address where the work is an outside page's; where it is the app's
    // own page's, the web addresses only (the system browser), since the app's
    // own script opening another app (the phone, mail) is the app's own code.
    std::vector<std::string> outsideWindows() {
        std::vector<std::string> out;
        for (const auto& url : app_->openedURLs())
            if (c_.place->outside() || url.starts_with("http:") || url.starts_with("https:")) out.push_back(url);
        return out;
    }

    // The kinds of the events since `from`, with their counts.
    std::string kindsSince(std::size_t from) {
        std::map<std::string, std::size_t> kinds;
        const auto& events = recorder().events();
        for (std::size_t i = from; i < events.size(); ++i) ++kinds[events[i].kind];
        std::ostringstream out;
        for (const auto& [kind, n] : kinds) out << kind << " " << n << "; ";
        return out.str();
    }

    // The user closes or leaves the place: the place's view leaves the window
    // or shows another page, as it did on the recording engine.
    void takeTheWayOut(const std::weak_ptr<platform::ui::View>& kept) {
        const WayOut& way = *c_.way;
        switch (way.how) {
            case WayOut::How::Tap: {
                // The user has looked at the place a while, where its control waits before it takes a tap.
                if (way.after > 0) advanceLive(*app_, way.after);
                platform::ui::Control* control = nullptr;
                for (auto* c : controlsOnScreen(*app_))
                    if (c->identifier() == way.what ||
                        (!c->actionNames().empty() && "action=" + c->actionNames().front() == way.what))
                        control = c;
                ASSERT_TRUE(control) << way.what << " is on screen";
                control->tap();
                break;
            }
            case WayOut::How::Command:
                if (auto still = kept.lock())
                    static_cast<WebView*>(still.get())->navigate(way.what, platform::ui::NavigationType::LinkClicked);
                break;
            case WayOut::How::Leave:
                // A page that hangs takes no tap, as on a device: the user taps
                // again (each tap, as each call of the app, ends a page that does
                // not answer, and the page comes back without what hung it; a
                // page whose process the memory limit ends comes back as often
                // as a slow machine lets it reach the limit again before the
                // tap, until it comes back without its scripts). Each tap waits
                // for what the one before did, however slow the machine: the
                // link followed takes the page out, unless the page is ended
                // first (a page-end line since the tap: its process may end and
                // the page come back between two looks of the wait), and a page
                // that is ended is back, loaded again (one left ended takes no
                // more taps). A tap made sooner would meet the page as it loads
                // again and count as one more hang.
                for (int tap = 0; tap < 10 && !takenOut(kept) && !leftEnded(kept); ++tap) {
                    const std::size_t endsBefore = pageEnds(kept);
                    closeWhatCovers(kept);
                    bool clicked = false;
                    if (auto still = kept.lock()) clicked = static_cast<WebView*>(still.get())->clickElement(way.what);
                    app_->runUntilIdle();
                    const bool answered = waitFor(
                        [&] {
                            if (takenOut(kept) || leftEnded(kept)) return true;
                            auto still = kept.lock();
                            const auto* web = static_cast<const WebView*>(still.get());
                            const bool back = !web->isLoading() && !web->pageEnded();
                            return back && (!clicked || pageEnds(kept) > endsBefore);
                        },
                        kLiveWaitSeconds);
                    if (!answered) break;  // (the last tap's outcome: no more come of another)
                }
                break;
        }
        app_->runUntilIdle();
        // A page that the rules left without a process has nothing left to
        // follow: that is where the way out ends (and nothing of it runs).
        if (way.how == WayOut::How::Leave && leftEnded(kept)) return;
        ASSERT_TRUE(waitFor([&] { return takenOut(kept); })) << way.name << " takes the page out of its place";
    }

    // Whether the place's view, which showed the work page as `kept`, is left
    // without a page by the rules of pages that hang or whose process ends (it
    // ended once more after it was loaded again without its scripts): its
    // last page-end line says so.
    bool leftEnded(const std::weak_ptr<platform::ui::View>& kept) {
        auto still = kept.lock();
        auto* web = static_cast<WebView*>(still.get());
        if (!web || !web->pageEnded()) return false;
        const auto ends = pageEndsOf(*web);
        return !ends.empty() && ends.back().ends_with("the page is not loaded again");
    }

    // The page-end lines of `view` (its page hung, or its process ended), in order.
    std::vector<std::string> pageEndsOf(const WebView& view) {
        const std::string name = view.transcriptName() + ": ";
        std::vector<std::string> out;
        for (const auto& line : app_->events("page-end"))
            if (line.starts_with(name)) out.push_back(line);
        return out;
    }
    std::size_t pageEnds(const std::weak_ptr<platform::ui::View>& kept) {
        auto still = kept.lock();
        return still ? pageEndsOf(static_cast<const WebView&>(*still)).size() : 0;
    }

    bool takenOut(const std::weak_ptr<platform::ui::View>& kept) { return c_.place->takenOut(*app_, site_, kept); }

    // The screens over the place's view (a composer its page's command opened,
    // say) take the user's taps: the user closes them first, as their own
    // controls do, and the page is in front again.
    void closeWhatCovers(const std::weak_ptr<platform::ui::View>& kept) {
        auto still = kept.lock();
        auto* window = app_->application().keyWindow();
        if (!still || still->window() || !window) return;
        for (auto* screen = window->rootViewController().get(); screen; screen = screen->presentedViewController().get())
            if (auto* v = screen->viewIfLoaded(); v && (v == still.get() || still->isDescendantOf(v))) {
                if (screen->presentedViewController()) screen->dismissViewController(false);
                break;
            }
        app_->runUntilIdle();
    }

    // Nothing of the place's page runs any more: once what was already on its
    // way has come (the site has heard nothing of the work while the test's
    // clock page told it five times that it runs, within 10 s), the site hears
    // nothing from the work page or its workers while the clock tells twenty
    // times more (two seconds of its own time). A page or worker still running
    // tells every tenth of a second, so it never lets the first wait end.
    void expectNothingRunsAfterTheWayOut() {
        settle();
        auto clock = [&] { return site_.beats("clock"); };
        waitForTheLastOfAStoppedPage(app_->env().runLoop(), [&] { return workBeats(); }, clock);
        const std::size_t ticks = clock(), work = workBeats();
        const std::size_t workers = site_.beats("worker");
        const bool ticked = waitFor([&] { return site_.beats("clock") >= ticks + 20; }, 10);
        EXPECT_EQ(workBeats(), work) << "the work page (its workers: " << site_.beats("worker") - workers
                                     << " times) still ran after " << c_.way->name;
        EXPECT_TRUE(ticked) << "the test's clock page runs on";
    }

    void expectTheAppsCallsAnswered() {
        const double wait = std::stod(limit_) + 1;
        for (const auto& call : calls_)
            EXPECT_LE(call.seconds, wait + 1) << "the app's call " << call.n << " answered after " << call.seconds
                                              << " s, past its wait of " << wait << " s";
        if (!c_.place->outside()) return;  // the app's own page's work may cost it its own scripts
        // Every call reached a page of the app that ran its scripts: its line is in the record.
        const auto lines = app_->events("console");
        const std::set<std::string> logged(lines.begin(), lines.end());
        for (const auto& call : calls_)
            if (call.appPage)
                EXPECT_TRUE(logged.contains("page: app line " + std::to_string(call.n)))
                    << "the app's call " << call.n << " (answered \"" << call.answer
                    << "\") reached its page and its line the record";
        const auto& last = calls_.back();
        if (last.appPage)
            EXPECT_EQ(last.answer, "answer " + std::to_string(last.n)) << "the app's page answers at the end";
    }

    void expectTheMainScreenLeadsOn() {
        settle();
        WebView& page = app_->pageWebView();
        EXPECT_FALSE(page.pageEnded()) << "the main screen has a page";
        EXPECT_FALSE(page.currentUrl().empty()) << "the main screen shows a page";
        const std::string shown = platform::ui::dumpScreen();
        EXPECT_TRUE(hasControl(shown)) << "the screen in front has a control that leads on:\n" << shown;
    }

    struct Call {
        int n;
        std::string answer;
        double seconds;
        bool appPage;  // the main screen showed a page of the app's
    };

    const Case& c_;
    WorkSite site_;
    std::string limit_;
    std::unique_ptr<TestApp> app_;
    std::vector<Call> calls_;
    std::size_t taps_ = 0;
    std::shared_ptr<WebView> clock_;
};

class AKindOfPageWork : public ::testing::TestWithParam<const PageWork*> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(haveDisplay(&why)) << why;
    }
};

TEST_P(AKindOfPageWork, LeavesTheAppAnsweringAndBoundedWhereverThePageSitsAndEndsWithItsPlace) {
    const auto cases = casesOf(*GetParam());
    ASSERT_FALSE(cases.empty()) << "the app has no place a page can sit in";
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c));
        LiveCase live(c);
        live.run();
    }
}

// The rows whose number leaves `third` over when divided by three.
std::vector<const PageWork*> rowsOfThird(std::size_t third) {
    std::vector<const PageWork*> out;
    for (const auto& row : pageWorkRows())
        if (rowIndex(row) % 3 == third) out.push_back(&row);
    return out;
}

std::string rowName(const ::testing::TestParamInfo<const PageWork*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P(TheFirstThirdOfTheRows, AKindOfPageWork, ::testing::ValuesIn(rowsOfThird(0)), rowName);
INSTANTIATE_TEST_SUITE_P(TheSecondThirdOfTheRows, AKindOfPageWork, ::testing::ValuesIn(rowsOfThird(1)), rowName);
INSTANTIATE_TEST_SUITE_P(TheLastThirdOfTheRows, AKindOfPageWork, ::testing::ValuesIn(rowsOfThird(2)), rowName);

// The places come from what the app does: a place it stops having, or one
// whose ways out it loses, fails here rather than leaving the cases without it.
TEST(EveryPageWorkPlace, TheAppHasEveryPlaceAPageCanSitInAndAWayOutOfEach) {
    std::set<Place::Kind> kinds;
    std::ostringstream found;
    for (const auto& place : everyPlace()) {
        kinds.insert(place.kind);
        found << place.name << ":";
        for (const auto& way : place.ways) found << " " << way.name << ";";
        found << "\n";
        EXPECT_FALSE(place.ways.empty()) << place.name << " has a way out";
    }
    EXPECT_EQ(kinds, (std::set<Place::Kind>{Place::Kind::StartPage, Place::Kind::FrameInStartPage,
                                            Place::Kind::FrameInShadowRoot, Place::Kind::FromLink, Place::Kind::Ad}))
        << found.str();
    std::cout << found.str();
}

}  // namespace
}  // namespace tovimar::test::page_work
