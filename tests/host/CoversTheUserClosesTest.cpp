// Every page command that opens a screen, and every step a screen takes later
// on its own, crossed with every cover a user may find over the app: a
// notice's detail screen, a notice's pop-up panel, a push alert, a share sheet
// and an alert waiting for its answer. Each cover arrives before, in the same
// turn as, and just after the command or the step; then the user closes it,
// or first leaves the app and comes back, or the system ends the app while
// the cover is up. Each case checks the same things:
// - the cover stays until the user closes it, and nothing plays unseen under
//   it (no video of a screen that a screen covers);
// - once every cover has gone, the user is on a screen with a control that
//   leads on;
// - the command or step happened (the same screens came and went as when
//   nothing covered the app), or, refused, left nothing changed (the stored
//   files and settings, the badge, the main screen's flags and the ad are
//   those of the same journey without the command) and the same command then
//   opens its screen; an app ended under a cover loses nothing it stored.
//
// The cases come from the code's own tables, not from a list of this file:
// the command table's rows (each with a URL generated from its row,
// support/CommandUrlForms.h; a row whose command opens no screen in a dry run
// is skipped), the steps each command's screen takes later on its own (found
// in the dry run: the screens it presents or closes once the command's own
// turn is over), and the later-step rows of LaterStepRows.h for the steps an
// answer or a device brings about. A new command or screen joins without a
// line here.
//
// `make test` runs a fixed sample: every subject under every cover, each at
// one moment and with one ending, chosen in turn. TOVIMAR_EVERY_COVER=1 runs
// every case (every cover at every moment with every ending; a few minutes).

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "LaterStepRows.h"
#include "app/MainViewController.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/services/MobileAds.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/FrameView.h"
#include "support/CommandUrlForms.h"

namespace tovimar::test {
namespace {

using platform::ui::ViewController;

enum class CoverKind { Notice, PopUp, PushAlert, ShareSheet, Question };
enum class Moment { Before, SameTurn, JustAfter };
enum class Ending { Closed, Background, Ended };

constexpr CoverKind kCovers[] = {CoverKind::Notice, CoverKind::PopUp, CoverKind::PushAlert, CoverKind::ShareSheet,
                                 CoverKind::Question};
constexpr Moment kMoments[] = {Moment::Before, Moment::SameTurn, Moment::JustAfter};
constexpr Ending kEndings[] = {Ending::Closed, Ending::Background, Ending::Ended};

const char* name(CoverKind k) {
    switch (k) {
        case CoverKind::Notice: return "a notice's detail screen";
        case CoverKind::PopUp: return "a notice's pop-up panel";
        case CoverKind::PushAlert: return "a push alert";
        case CoverKind::ShareSheet: return "a share sheet";
        case CoverKind::Question: return "an alert waiting for its answer";
    }
    return "";
}
const char* name(Moment m) {
    switch (m) {
        case Moment::Before: return "before";
        case Moment::SameTurn: return "in the same turn";
        case Moment::JustAfter: return "just after";
    }
    return "";
}
const char* name(Ending e) {
    switch (e) {
        case Ending::Closed: return "the user closes it";
        case Ending::Background: return "the user leaves the app and comes back, then closes it";
        case Ending::Ended: return "the user leaves the app and the system ends it";
    }
    return "";
}

// How long a subject is let run once the covers have gone (and in a dry run).
constexpr double kRunOn = 30;

bool everyCase() {
    const char* all = std::getenv("TOVIMAR_EVERY_COVER");
    return all && std::string(all) == "1";
}

// The (cover, moment, ending) triples a subject runs: every one, or in the
// fixed sample a notice's detail screen before it with the user closing it
// (the cover under which the platform refuses a screen), and each cover once
// more, at a moment and with an ending that turn with the subject's number.
std::vector<std::tuple<CoverKind, Moment, Ending>> casesOf(std::size_t subject) {
    std::vector<std::tuple<CoverKind, Moment, Ending>> out;
    for (std::size_t k = 0; k < std::size(kCovers); ++k)
        for (std::size_t m = 0; m < std::size(kMoments); ++m)
            for (std::size_t e = 0; e < std::size(kEndings); ++e)
                if (everyCase() || (k == 0 && m == 0 && e == 0) ||
                    (m == (subject + k) % 3 && e == (subject + 2 * k) % 3))
                    out.emplace_back(kCovers[k], kMoments[m], kEndings[e]);
    return out;
}

// ---- the world every case starts in -----------------------------------------------

// What of the world goes with the app's process: the run loop as the host runs
// it (the app's exchanges end before the virtual clock moves on), and the ad
// network on a loopback server with a video ad.
void worldOfTheProcess(StepCase& c) {
    host::setRunLoopLimits(c.app.env().runLoop());
    c.run("serve ads.server");
    c.run("reply /md.request_test1.php 200 <ad><htmlString>http://video.example/ad.mp4</htmlString>"
          "<clickurl>http://shop.example/video</clickurl></ad>");
}

// The app after its start in that world, with a clip stored, an interstitial
// ready and the icon's badge at 3.
void prepareWorld(StepCase& c) {
    worldOfTheProcess(c);
    storeClip(c);
    readyInterstitial(c);
    c.run("badge 3");
    c.app.clearEvents();
}

// The app finishes what is due now, and its exchanges under way end, as after
// any line of the host.
void settle(StepCase&) { host::settle(); }
// The same for a later-step row, whose answers a loopback server may hold
// until the row releases them: only what is due now.
void settleRow(StepCase& c) { c.app.runUntilIdle(); }

void waitFor(StepCase& c, double seconds) {
    std::ostringstream line;
    line << "wait " << seconds;
    c.run(line.str());
}

// The world answers what it was asked meanwhile: the ad network has an ad for
// every interstitial that loads.
void worldAnswers() { platform::MobileAdsSimulator::current().answerLoads(true); }

// The system ends the app (it was in the background) and the user starts it
// again; for a command's case, in the same world.
void endAndStartAgain(StepCase& c, bool commandsWorld = false) {
    c.app.relaunch();
    if (commandsWorld) worldOfTheProcess(c);
    c.run("wait 1");
    c.run("click #remove-splash");
    c.run("wait 8");
    if (commandsWorld) worldAnswers();
}

// ---- the covers ---------------------------------------------------------------------

const char* const kQuestion = "Go on?";

// The screen in front: the topmost one the root presents.
ViewController* topScreen(StepCase& c) { return c.app.topScreen(); }

platform::ui::AlertView* visibleAlert(const std::string& message) {
    for (const auto& a : platform::ui::Application::shared().visibleAlerts())
        if (a->message == message && a->awaitsAnswer()) return a.get();
    return nullptr;
}

// Brings a cover up without running the app's loop, so that it may come in
// the same turn as something else. False when no user could bring it now: a
// share sheet while a menu or an action sheet takes the user's taps.
bool bringCover(StepCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice: deliverNotice(c); return true;
        case CoverKind::PopUp: deliverPopUp(c); return true;
        case CoverKind::PushAlert: deliverPush(); return true;
        case CoverKind::ShareSheet: {
            // The user opens a share sheet over the screen in front.
            auto* front = topScreen(c);
            if (!front || dynamic_cast<platform::ui::MenuPresentation*>(front) ||
                !platform::ui::Application::shared().visibleActionSheets().empty())
                return false;
            auto sheet = std::make_shared<platform::ui::ActivityViewController>(
                std::vector<platform::ui::ActivityItem>{std::string("Look at this")});
            front->presentViewController(sheet, true);
            return true;
        }
        case CoverKind::Question:
            platform::ui::AlertView::make("Question", kQuestion, {}, "No", {"Yes"})->show();
            return true;
    }
    return false;
}

// Whether the cover is up, in front of everything.
bool coverUp(StepCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice: {
            auto* top = topScreen(c);
            return top && top->className() == "NotificationDetailsViewController" && top->view()->window();
        }
        case CoverKind::PopUp: return popUpShown(c);
        case CoverKind::PushAlert: return visibleAlert(kPushText) != nullptr;
        case CoverKind::ShareSheet: {
            auto sheet = platform::ui::ActivityViewController::visibleSheet();
            return sheet && sheet.get() == topScreen(c);
        }
        case CoverKind::Question: return visibleAlert(kQuestion) != nullptr;
    }
    return false;
}

// The user closes the cover.
void closeCover(StepCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice: closeNotice(c); break;
        case CoverKind::PopUp: closePopUp(c); break;
        case CoverKind::PushAlert:
            if (auto* a = visibleAlert(kPushText)) a->tapButton("OK");
            break;
        case CoverKind::ShareSheet: c.run("share cancel"); break;
        case CoverKind::Question:
            if (auto* a = visibleAlert(kQuestion)) a->tapButton("No");
            break;
    }
    // As after any line of the user's, the app settles: what it asked
    // meanwhile is answered (the host's `show` settles first).
    c.screen();
}

// What the app showed and closed, less the covers' own doing: its screens
// coming and going (a refused one too), its alerts and sheets, its movies.
std::vector<std::string> subjectEvents(StepCase& c) {
    static const std::set<std::string> kinds = {"present", "dismiss", "refused", "alert", "actionsheet", "movie"};
    static const std::set<std::string> coverScreens = {"NotificationDetailsViewController", "ActivityViewController"};
    std::vector<std::string> out;
    for (const auto& e : c.app.env().recorder().events()) {
        if (!kinds.contains(e.kind)) continue;
        if ((e.kind == "present" || e.kind == "dismiss") && coverScreens.contains(e.text)) continue;
        if (e.kind == "alert" && (e.text.find(kPushText) != std::string::npos ||
                                  e.text.find(kQuestion) != std::string::npos))
            continue;
        out.push_back(e.kind + " " + e.text);
    }
    return out;
}

// The screens' videos that play where nobody sees them: in a screen of the
// stack whose view has left the window (a screen came over it).
std::vector<std::string> playingUnseen(StepCase& c) {
    std::vector<std::string> out;
    std::function<void(platform::ui::View&)> scan = [&](platform::ui::View& v) {
        if (auto* frame = dynamic_cast<platform::ui::FrameView*>(&v);
            frame && frame->describe().find(" playing") != std::string::npos)
            out.push_back(frame->describe());
        for (const auto& s : v.subviews()) scan(*s);
    };
    for (ViewController* s = &c.app.container(); s; s = s->presentedViewController().get()) {
        auto* view = s->viewIfLoaded();
        if (view && !view->window()) scan(*view);
    }
    return out;
}

// What the user keeps: the stored files, the photo album and the settings
// (less what the covers write themselves), the badge, the main screen's open
// player flag, the ad.
struct Kept {
    std::set<std::string> files;
    std::size_t album = 0;  // pictures and videos in the photo album
    std::string defaults;
    long badge = 0;
    bool playerOpen = false;
    bool adReady = false;
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Kept& k) {
    out << "files:";
    for (const auto& f : k.files) out << " " << f;
    return out << "; album " << k.album << "; badge " << k.badge << "; player open " << k.playerOpen << "; ad ready " << k.adReady
               << "; settings " << k.defaults;
}

Kept kept(StepCase& c) {
    Kept k;
    // Files alone: a refused command may leave an empty folder for its screen.
    k.files = storedDocuments(false);
    k.album = platform::PhotoAlbum::current().assets().size();
    k.defaults = storedSettings();
    k.badge = static_cast<long>(platform::ui::Application::shared().applicationIconBadgeNumber());
    k.playerOpen = c.app.mainScreen().audio().checkFristTimeClick;
    auto ad = c.app.mainScreen().ads().interstitial();
    k.adReady = ad && ad->isReady();
    return k;
}

// The user's screen once every cover has gone: it leads on.
void expectAControl(StepCase& c) {
    if (platform::ui::Application::shared().topAlert()) return;  // an alert's buttons lead on
    const std::string shown = c.screen();
    EXPECT_TRUE(hasControl(shown)) << "the screen in front has a control that leads on:\n" << shown;
}

// Looks, every quarter second of the app's clock while a cover is up, for a
// video that plays unseen (a short clip may start and end between two checks).
class UnseenWatch {
public:
    explicit UnseenWatch(StepCase& c) : c_(c) { next(); }
    // The cover has gone (or the app with it): what was seen playing unseen.
    std::vector<std::string> stop() {
        timer_.cancel();
        return seen_;
    }

private:
    void next() {
        timer_ = platform::RunLoop::main().after(0.25, [this] {
            for (auto& s : playingUnseen(c_))
                if (seen_.empty()) seen_.push_back(std::move(s));
            next();
        });
    }
    StepCase& c_;
    platform::ScopedTimer timer_;
    std::vector<std::string> seen_;
};

// While the cover is up: it stays in front, and nothing plays unseen.
void expectCovered(StepCase& c, CoverKind kind, const char* when) {
    EXPECT_TRUE(coverUp(c, kind)) << name(kind) << " is still up " << when;
    EXPECT_EQ(playingUnseen(c), std::vector<std::string>{}) << "nothing plays unseen " << when;
}

// The user gets out from under the cover as the case ends: closes it; or
// leaves the app, comes back to find the cover still up, and closes it; or
// leaves it and the system ends the app, which the user starts again (for a
// command's case, in the same world). Nothing played unseen until the cover
// went (or the app with it).
void endTheCover(StepCase& c, CoverKind kind, Ending ending, UnseenWatch* watch, bool commandsWorld) {
    if (ending != Ending::Closed) c.run("background");
    if (ending == Ending::Background) {
        c.run("wait 60");
        c.run("foreground");
        expectCovered(c, kind, "once the user is back");
    }
    if (watch) EXPECT_EQ(watch->stop(), std::vector<std::string>{}) << "nothing played unseen";
    if (ending == Ending::Ended)
        endAndStartAgain(c, commandsWorld);
    else
        closeCover(c, kind);
}

// The part of `all` from its first event on that `first` names (all of it when none).
std::vector<std::string> from(const std::vector<std::string>& all, const std::string& first) {
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == first) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
    return {};
}

// Whether `all` begins with `start`.
bool beginsWith(const std::vector<std::string>& all, const std::vector<std::string>& start) {
    return all.size() >= start.size() && std::equal(start.begin(), start.end(), all.begin());
}

// ---- the commands -------------------------------------------------------------------

// The URL of a command: generated from its row; a command that takes a
// picture gets one.
std::string urlOf(const Command& cmd) {
    if (cmd.scheme == "coloringbooksu")
        return prefix(cmd) +
               "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP438DwHwAGgAJ/EEwb4QAAAABJRU5ErkJggg==";
    return fullCommandUrl(cmd);
}

// The page follows the command's link (the app's loop not run after it).
void follow(StepCase& c, const std::string& url) {
    c.app.pageWebView().navigate(url, platform::ui::NavigationType::LinkClicked);
}

// What a command does when nothing covers the app.
struct DryRun {
    std::vector<std::string> events;  // from the command on, for kRunOn seconds
    std::string front;
    bool opens = false;  // it opened a screen (or a sheet) over the main screen
    // The moments (seconds after the command) at which its screen presented or
    // closed a screen on its own.
    std::vector<double> steps;
};

DryRun dryRun(const std::string& url) {
    StepCase c;
    prepareWorld(c);
    const double start = c.app.env().runLoop().now();
    follow(c, url);
    settle(c);
    DryRun d;
    d.opens = c.app.mainScreen().presentedViewController() != nullptr;
    const double firstTurn = c.app.env().runLoop().now();
    waitFor(c, kRunOn);
    d.events = subjectEvents(c);
    d.front = c.front();
    std::set<double> steps;
    for (const auto& e : c.app.env().recorder().events())
        if ((e.kind == "present" || e.kind == "dismiss") && e.time > firstTurn)
            steps.insert(e.time - start);
    d.steps.assign(steps.begin(), steps.end());
    d.opens = d.opens || std::any_of(d.events.begin(), d.events.end(),
                                     [](const std::string& e) { return e.starts_with("present "); });
    return d;
}

// The same journey without the command: what the covers alone leave, once
// the user has closed them (or started the app again).
Kept withoutTheCommand(CoverKind kind, Moment moment, Ending ending) {
    static std::map<std::tuple<CoverKind, Moment, Ending>, Kept> twins;
    auto key = std::make_tuple(kind, moment, ending);
    if (auto it = twins.find(key); it != twins.end()) return it->second;
    StepCase c;
    prepareWorld(c);
    EXPECT_TRUE(bringCover(c, kind));
    settle(c);
    waitFor(c, 5);
    endTheCover(c, kind, ending, nullptr, true);
    return twins[key] = kept(c);
}

// Where the user ends once every cover has gone: on a screen that leads on,
// or where the same journey ends when nothing covers the app.
void expectToLeadOn(StepCase& c, const std::string& dryFront) {
    if (c.front() == dryFront) return;
    expectAControl(c);
}

void checkCommand(const std::string& url, const DryRun& dry, CoverKind kind, Moment moment, Ending ending) {
    StepCase c;
    prepareWorld(c);
    bool came = true;
    switch (moment) {
        case Moment::Before:
            came = bringCover(c, kind);
            settle(c);
            follow(c, url);
            break;
        case Moment::SameTurn:
            follow(c, url);
            came = bringCover(c, kind);
            break;
        case Moment::JustAfter:
            follow(c, url);
            settle(c);
            came = bringCover(c, kind);
            break;
    }
    if (!came) return;  // no user could bring this cover here
    settle(c);
    if (::testing::Test::HasFatalFailure()) return;
    UnseenWatch watch(c);
    expectCovered(c, kind, "as it came");
    waitFor(c, 5);
    expectCovered(c, kind, "5 seconds later");
    // What the app did before it ended, when it ends.
    std::vector<std::string> events;
    if (ending == Ending::Ended) events = subjectEvents(c);
    endTheCover(c, kind, ending, &watch, true);
    const Kept now = kept(c);
    waitFor(c, kRunOn);
    if (::testing::Test::HasFatalFailure()) return;
    if (ending != Ending::Ended) events = subjectEvents(c);
    expectToLeadOn(c, ending == Ending::Ended ? "MainViewController" : dry.front);

    const std::string& first = dry.events.empty() ? std::string() : dry.events.front();
    const bool cameUp = std::find(events.begin(), events.end(), first) != events.end();
    if (ending != Ending::Ended && cameUp) {
        EXPECT_TRUE(beginsWith(from(events, first), dry.events))
            << "the command happened as it does when nothing covers the app: "
            << ::testing::PrintToString(from(events, first)) << " where " << ::testing::PrintToString(dry.events);
        return;
    }
    const Kept alone = withoutTheCommand(kind, moment, ending);
    if (ending != Ending::Ended) {
        EXPECT_EQ(now, alone) << "the refused command left everything as it was";
    } else {
        // The app ended under the cover, the command begun or not: nothing stored is lost.
        for (const auto& file : alone.files) EXPECT_TRUE(now.files.contains(file)) << file << " is kept";
        EXPECT_GE(now.album, alone.album);
    }
    // The same command, once the covers have gone, opens its screen.
    worldAnswers();
    c.app.clearEvents();
    follow(c, url);
    settle(c);
    waitFor(c, kRunOn);
    EXPECT_TRUE(beginsWith(subjectEvents(c), dry.events))
        << "the same command then opens its screen: " << ::testing::PrintToString(subjectEvents(c)) << " where "
        << ::testing::PrintToString(dry.events);
    expectToLeadOn(c, dry.front);
}

// A later step of a command's screen, `at` seconds after the command.
void checkStep(const std::string& url, const DryRun& dry, double at, CoverKind kind, Moment moment, Ending ending) {
    StepCase c;
    prepareWorld(c);
    auto& loop = c.app.env().runLoop();
    const double start = loop.now();
    follow(c, url);
    settle(c);
    // The cover comes half a second before the step, in its turn (after it,
    // at its moment), or just after it.
    const double coverAt = moment == Moment::Before     ? std::max(at - 0.5, loop.now() - start)
                           : moment == Moment::SameTurn ? at
                                                        : at + 0.01;
    bool came = false, possible = true;
    auto timer = loop.after(coverAt - (loop.now() - start), [&c, &came, &possible, kind] {
        came = true;
        possible = bringCover(c, kind);
    });
    waitFor(c, at + 1 - (loop.now() - start));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(came);
    if (!possible) return;  // no user could bring this cover here
    UnseenWatch watch(c);
    expectCovered(c, kind, "after the step's moment");
    waitFor(c, 5);
    expectCovered(c, kind, "5 seconds later");
    endTheCover(c, kind, ending, &watch, true);
    if (ending == Ending::Ended) {
        expectAControl(c);
        return;
    }
    waitFor(c, kRunOn);
    if (::testing::Test::HasFatalFailure()) return;
    expectToLeadOn(c, dry.front);
    EXPECT_TRUE(beginsWith(subjectEvents(c), dry.events))
        << "the step happened once the cover had gone: " << ::testing::PrintToString(subjectEvents(c)) << " where "
        << ::testing::PrintToString(dry.events);
}

std::string caseName(CoverKind kind, Moment moment, Ending ending) {
    return std::string(name(kind)) + " arrives " + name(moment) + "; " + name(ending);
}

class ACommandUnderEveryCover : public ::testing::TestWithParam<Command> {};

TEST_P(ACommandUnderEveryCover, HappensOrLeavesNothingChangedAndTheCoversStayUntilClosed) {
    const Command& cmd = GetParam();
    const std::string url = urlOf(cmd);
    const DryRun dry = dryRun(url);
    if (!dry.opens) GTEST_SKIP() << cmd.scheme << " opens no screen";
    const auto all = everyCommand();
    const std::size_t number = static_cast<std::size_t>(
        std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.scheme == cmd.scheme; }) - all.begin());
    for (auto [kind, moment, ending] : casesOf(number)) {
        SCOPED_TRACE(url + ": " + caseName(kind, moment, ending));
        checkCommand(url, dry, kind, moment, ending);
    }
    for (std::size_t s = 0; s < dry.steps.size(); ++s) {
        for (auto [kind, moment, ending] : casesOf(number + s + 1)) {
            std::ostringstream trace;
            trace << url << ": its screen's step at " << dry.steps[s] << " s; " << caseName(kind, moment, ending);
            SCOPED_TRACE(trace.str());
            checkStep(url, dry, dry.steps[s], kind, moment, ending);
        }
    }
}

// ---- the later steps an answer or a device brings about ------------------------------

// What a row leaves stored when nothing covers its screen: the number of files
// under Documents.
std::size_t filesWithoutACover(const LaterStep& row) {
    static std::map<const LaterStep*, std::size_t> counts;
    if (auto it = counts.find(&row); it != counts.end()) return it->second;
    StepCase c;
    openRow(row, c);
    fireRow(row, c);
    settleRow(c);
    for (const auto& line : row.then) c.run(line);
    return counts[&row] = kept(c).files.size();
}

void checkRow(const LaterStep& row, CoverKind kind, Moment moment, Ending ending) {
    // An alert over the screen would take the answer the step waits for.
    const bool alert = kind == CoverKind::PushAlert || kind == CoverKind::Question;
    if (alert && moment == Moment::Before && !row.underAlert) return;
    // A step brought about by lines has no one turn a cover could share.
    if (moment == Moment::SameTurn && !row.fireHere) return;
    StepCase c;
    openRow(row, c);
    if (::testing::Test::HasFatalFailure()) return;
    auto fire = [&] { fireRow(row, c); };
    bool came = true;
    std::optional<UnseenWatch> watch;
    switch (moment) {
        case Moment::Before:
            came = bringCover(c, kind);
            settleRow(c);
            c.app.clearEvents();
            if (!came) return;  // no user could bring this cover here
            watch.emplace(c);
            fire();
            break;
        case Moment::SameTurn:
            fire();
            came = bringCover(c, kind);
            break;
        case Moment::JustAfter:
            fire();
            settleRow(c);
            came = bringCover(c, kind);
            break;
    }
    if (!came) return;  // no user could bring this cover here
    if (!watch) watch.emplace(c);
    settleRow(c);
    if (::testing::Test::HasFatalFailure()) return;
    expectCovered(c, kind, "after the step came due");
    endTheCover(c, kind, ending, &*watch, false);
    if (ending == Ending::Ended) {
        expectAControl(c);
        EXPECT_GE(kept(c).files.size(), filesWithoutACover(row)) << "nothing stored is lost";
        return;
    }
    for (const auto& line : row.then) c.run(line);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.front(), row.front);
    expectAControl(c);
    const std::string shown = c.screen();
    for (const auto& text : row.shows) EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    if (moment == Moment::Before) {
        EXPECT_EQ(c.app.events("refused"), std::vector<std::string>{}) << "nothing was refused";
        if (row.keeps) row.keeps(c);
    }
}

// The rows the fixed sample leaves out, and why.
class ALaterStepUnderEveryCover : public ::testing::TestWithParam<const LaterStep*> {};

TEST_P(ALaterStepUnderEveryCover, WaitsForTheUserToCloseTheCoverAndLosesNothing) {
    const LaterStep& row = *GetParam();
    const auto& rows = laterStepRows();
    const std::size_t number = static_cast<std::size_t>(GetParam() - rows.data());
    for (auto [kind, moment, ending] : casesOf(number)) {
        SCOPED_TRACE(std::string(row.name) + ": " + caseName(kind, moment, ending));
        checkRow(row, kind, moment, ending);
    }
}

std::vector<const LaterStep*> everyRow() {
    std::vector<const LaterStep*> out;
    for (const auto& row : laterStepRows()) out.push_back(&row);
    return out;
}

INSTANTIATE_TEST_SUITE_P(TheLaterStepRows, ALaterStepUnderEveryCover, ::testing::ValuesIn(everyRow()),
                         [](const ::testing::TestParamInfo<const LaterStep*>& info) {
                             return std::string(info.param->name);
                         });

std::string commandName(const ::testing::TestParamInfo<Command>& info) {
    return std::to_string(info.param.number()) + "_" + std::string(info.param.scheme);
}

INSTANTIATE_TEST_SUITE_P(TheCommandTable, ACommandUnderEveryCover, ::testing::ValuesIn(everyCommand()), commandName);

}  // namespace
}  // namespace tovimar::test
