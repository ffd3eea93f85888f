// Every screen the app shows, found by walking the app (AppWalk.h: every
// command, start-page link and plugin action, and what the device brings, a
// notice or a push, then every control of every screen reached), crossed with
// every cover a user may find over the app: a
// notice's detail screen, a notice's pop-up panel, a push alert, a share sheet
// and an alert waiting for its answer. The subject of each case is the last
// step of a journey the walk found (the command, or the user's tap that
// brought the screen up), or a step the screen takes later on its own (found
// in a dry run of the journey: a screen, an alert or a sheet it brings or
// closes, a player it starts). Each cover arrives before, in the same turn as
// and just after the subject; then the user closes it, or first leaves the
// app and comes back, or the system ends the app while the cover is up. Each
// case checks the same things:
// - the cover stays until the user closes it (unless what a notice brings
//   takes its place by the notices' own rule), and nothing plays unseen under
//   it (any player, any view: the device's media output says what plays and
//   what starts): no picture out of sight, and no sound that starts on its
//   own while the cover hides the app's screens or the app is away;
// - once every cover has gone, the user is on a screen with a control that
//   leads on;
// - the subject happened (the same screens came and went as when nothing
//   covered the app), or, refused, left nothing changed (the whole stored
//   state of the home, what the router keeps, the badge and the ad are those
//   of the same journey without the subject; a file kept under the name the
//   user typed is the same file) and the same subject then happens; an app
//   ended under a cover loses nothing it stored.
//
// A command whose row says it brings up a screen and no longer does fails
// its test. ScreenClassesTest checks that the walk reaches every screen class.
//
// `make test` runs a fixed sample: every subject under a notice's detail screen
// (the cover under which the platform refuses a screen) and one more cover,
// chosen in turn, at one moment and with one ending. TOVIMAR_EVERY_COVER=1 runs
// every case (every cover at every moment with every ending).

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "AppWalk.h"
#include "app/MainViewController.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MediaOutput.h"
#include "platform/services/MobileAds.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/AlertController.h"
#include "router/RouterState.h"
#include "support/CommandUrlForms.h"
#include "support/HomeState.h"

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

using Crossing = std::tuple<CoverKind, Moment, Ending>;

// The cases a subject runs: every one, or in the fixed sample a notice's
// detail screen with the user closing it (before the subject, or, for a
// user's tap, which no user makes under a screen, in its turn), and one more
// cover, at a moment and with an ending that turn with the subject's number.
std::vector<Crossing> casesOf(std::size_t subject, bool usersTap) {
    std::vector<Crossing> out;
    if (walk::everyCover()) {
        for (auto k : kCovers)
            for (auto m : kMoments)
                for (auto e : kEndings) out.emplace_back(k, m, e);
        return out;
    }
    out.emplace_back(CoverKind::Notice, usersTap ? Moment::SameTurn : Moment::Before, Ending::Closed);
    out.emplace_back(kCovers[1 + subject % 4], kMoments[subject % 3], kEndings[(subject / 3) % 3]);
    return out;
}

std::string caseName(const Crossing& c) {
    auto [kind, moment, ending] = c;
    return std::string(name(kind)) + " arrives " + name(moment) + "; " + name(ending);
}

// ---- the covers ---------------------------------------------------------------------

const char* const kQuestion = "Go on?";

// A case's app, and where in its record the notice's detail screen it brings
// as a cover came and went: the app may open a detail screen of its own too.
struct CoverCase : Covered {
    std::optional<std::size_t> noticeFrom, noticeClosedFrom;
    void clearEvents() {
        app.clearEvents();
        noticeFrom.reset();
        noticeClosedFrom.reset();
    }
};

// The share sheet a user opens over the screen in front, told apart from a
// share sheet of the app's own in the record.
class CoverShareSheet : public platform::ui::ActivityViewController {
public:
    using ActivityViewController::ActivityViewController;
    std::string className() const override { return "CoverShareSheet"; }
};

ViewController* topScreen(CoverCase& c) { return c.app.topScreen(); }

platform::ui::AlertView* visibleAlert(const std::string& message) {
    for (const auto& a : platform::ui::Application::shared().visibleAlerts())
        if (a->message == message && a->awaitsAnswer()) return a.get();
    return nullptr;
}

// Brings a cover up without running the app's loop, so that it may come in
// the same turn as something else. False when no user could bring it now: a
// share sheet while a menu or an action sheet takes the user's taps.
bool bringCover(CoverCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice:
            c.noticeFrom = c.app.env().recorder().events().size();
            deliverNotice(c);
            return true;
        case CoverKind::PopUp: deliverPopUp(c); return true;
        case CoverKind::PushAlert: deliverPush(); return true;
        case CoverKind::ShareSheet: {
            // The user opens a share sheet over the screen in front.
            auto* front = topScreen(c);
            if (!front || dynamic_cast<platform::ui::MenuPresentation*>(front) ||
                !platform::ui::Application::shared().visibleActionSheets().empty() ||
                platform::ui::Application::shared().topAlert())
                return false;
            auto sheet =
                std::make_shared<CoverShareSheet>(std::vector<platform::ui::ActivityItem>{std::string("Look at this")});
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
// Whether `view` or a view in it shows `text` (the walk's own notices show
// theirs in the same screens and panels as the covers').
bool shows(const platform::ui::View& view, const std::string& text) {
    if (view.describe().find(text) != std::string::npos) return true;
    for (const auto& sub : view.subviews())
        if (shows(*sub, text)) return true;
    return false;
}

bool coverUp(CoverCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice: {
            auto* top = topScreen(c);
            return top && top->className() == "NotificationDetailsViewController" && top->view()->window() &&
                   shows(*top->view(), kNoticeText);
        }
        case CoverKind::PopUp: return popUpShown(c) && shows(*c.app.appDelegate().subView(), kPopUpText);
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
void closeCover(CoverCase& c, CoverKind kind) {
    switch (kind) {
        case CoverKind::Notice:
            c.noticeClosedFrom = c.app.env().recorder().events().size();
            closeNotice(c);
            break;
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
std::vector<std::string> subjectEvents(CoverCase& c) {
    const auto& record = c.app.env().recorder().events();
    // The notice's detail screen the case brought, and its close.
    std::set<std::size_t> own;
    auto mark = [&](std::optional<std::size_t> from, const char* kind) {
        for (std::size_t i = from.value_or(record.size()); i < record.size(); ++i)
            if (record[i].kind == kind && record[i].text == "NotificationDetailsViewController") {
                own.insert(i);
                return;
            }
    };
    mark(c.noticeFrom, "present");
    mark(c.noticeClosedFrom, "dismiss");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const auto& e = record[i];
        auto line = walk::shown(c, e);
        if (!line || own.contains(i) || e.text == "CoverShareSheet") continue;
        if (e.kind == "alert" &&
            (e.text.find(kPushText) != std::string::npos || e.text.find(kQuestion) != std::string::npos))
            continue;
        out.push_back(std::move(*line));
    }
    return out;
}

// The pictures that play where nobody sees them, as the device's output says.
std::vector<std::string> playingUnseen() { return platform::media::MediaOutput::current().playingUnseen(); }

// What the user keeps: the whole stored state of the home and the device's
// stores, what the router keeps for later commands (and what the commands set
// on the main screen through their context), the badge and the ad.
struct Kept {
    HomeState home;
    std::string router;
    long badge = 0;
    bool adReady = false;
    bool operator==(const Kept&) const = default;
};

// Where `to` differs from `from`, one line each ("- what was", "+ what is"),
// as the user would miss it: a file kept under the name the user typed, the
// same bytes, is the file kept under another name (HomeState).
std::vector<std::string> differences(const Kept& from, const Kept& to) {
    std::vector<std::string> out;
    auto line = [&](const std::string& what, const auto& a, const auto& b) {
        if (a == b) return;
        out.push_back("- " + what + " " + ::testing::PrintToString(a));
        out.push_back("+ " + what + " " + ::testing::PrintToString(b));
    };
    line("badge", from.badge, to.badge);
    line("ad ready", from.adReady, to.adReady);
    const auto before = platform::splitKeepingEmpty(from.router, "\n"),
               after = platform::splitKeepingEmpty(to.router, "\n");
    for (auto l : before)
        if (std::find(after.begin(), after.end(), l) == after.end())
            out.push_back("- the router keeps " + std::string(l));
    for (auto l : after)
        if (std::find(before.begin(), before.end(), l) == before.end())
            out.push_back("+ the router keeps " + std::string(l));
    for (auto& d : HomeState::differences(from.home, to.home, {walk::kTyped})) out.push_back(std::move(d));
    return out;
}

std::string routerKeeps(MainViewController& main) {
    std::ostringstream out;
    out << main.routerState().describeKept();
    const auto& audio = main.audio();
    out << "player open: " << audio.checkFristTimeClick << "; player handed back: " << audio.checkvalue << " (track "
        << audio.TrackCount_avplayer << ", " << (audio.avplayer ? "a player" : "none") << ")\n";
    out << "app name: " << main.configuration().m_pAppName << "; layout: " << main.configuration().layout << "\n";
    return out.str();
}

Kept kept(CoverCase& c) {
    Kept k;
    k.home = HomeState::now();
    k.router = routerKeeps(c.app.mainScreen());
    k.badge = static_cast<long>(platform::ui::Application::shared().applicationIconBadgeNumber());
    auto ad = c.app.mainScreen().ads().interstitial();
    k.adReady = ad && ad->isReady();
    return k;
}

// The user's screen once every cover has gone: it leads on.
void expectAControl(CoverCase& c) {
    if (platform::ui::Application::shared().topAlert()) return;  // an alert's buttons lead on
    const std::string shown = c.screen();
    EXPECT_TRUE(hasControl(shown)) << "the screen in front has a control that leads on:\n" << shown;
}

// Whether the cover hides the app's screens (a screen over them), rather than
// lying over them in sight (a panel, an alert).
bool hidesTheApp(CoverKind kind) { return kind == CoverKind::Notice || kind == CoverKind::ShareSheet; }

// Watches, while a cover is up, what plays where the user cannot see it, at
// the device's media output (whatever player): every quarter second of the
// app's clock, and at the end of the turn in which an output starts (a short
// clip may start and end between two looks), a picture that plays unseen;
// and sound that starts while the cover hides the app's screens or while the
// app is away, unless its output played as the cover came (a track after a
// track): what the user started plays on, nothing starts on its own.
class UnseenWatch {
public:
    UnseenWatch(CoverCase& c, CoverKind kind) : c_(c), hides_(hidesTheApp(kind)) {
        auto& output = platform::media::MediaOutput::current();
        for (const auto& o : output.playingNow()) playedAsItCame_.insert(o.id);
        starts_ = output.watchStarts([this](const platform::media::PlayingOutput& o) { started(o); });
        next();
    }
    // The cover has gone (or the app with it): what was seen playing unseen.
    std::vector<std::string> stop() {
        timer_.cancel();
        looks_.cancelAll();
        starts_.reset();
        return seen_;
    }

private:
    void next() {
        timer_ = platform::RunLoop::main().after(0.25, [this] {
            // A player that did not tell the output of its start is found here.
            platform::media::MediaOutput::current().look();
            lookForPictures();
            next();
        });
    }
    void lookForPictures() {
        for (auto& s : playingUnseen()) see(std::move(s));
    }
    // Sound is judged at its start (a short sound has no end to wait for),
    // a picture at the end of the turn (its view may come into the window
    // after the player has started, in the same turn).
    void started(const platform::media::PlayingOutput& o) {
        if (o.kind != platform::media::OutputKind::Sound) {
            looks_.add(platform::RunLoop::main().post([this] { lookForPictures(); }));
            return;
        }
        const bool away = platform::media::MediaOutput::current().away();
        if ((hides_ || away) && !playedAsItCame_.contains(o.id))
            see(o.player + ": " + o.what + " (sound started under " + (away ? "the app away" : "the cover") + ", " +
                c_.front() + " in front)");
    }
    void see(std::string what) {
        if (seen_.empty()) seen_.push_back(std::move(what));
    }
    CoverCase& c_;
    const bool hides_;
    std::set<std::uint64_t> playedAsItCame_;
    std::shared_ptr<void> starts_;
    platform::ScopedTimer timer_;
    platform::TimerGroup looks_;
    std::vector<std::string> seen_;
};

// While the cover is up: it stays in front, and nothing plays unseen.
void expectCovered(CoverCase& c, CoverKind kind, const char* when) {
    EXPECT_TRUE(coverUp(c, kind)) << name(kind) << " is still up " << when;
    EXPECT_EQ(playingUnseen(), std::vector<std::string>{}) << "nothing plays unseen " << when;
}

// The system ends the app (it was in the background) and the user starts it
// again, in the same world.
void endAndStartAgain(CoverCase& c) {
    c.app.relaunch();
    walk::worldOfTheProcess(c);
    c.run("wait 1");
    c.run("click #remove-splash");
    c.run("wait 8");
    walk::worldAnswers();
}

// The user gets out from under the cover as the case ends: closes it; or
// leaves the app, comes back to find the cover still up, and closes it; or
// leaves it and the system ends the app, which the user starts again. Nothing
// played unseen until the cover went (or the app with it).
void endTheCover(CoverCase& c, CoverKind kind, Ending ending, UnseenWatch* watch) {
    if (ending != Ending::Closed) c.run("background");
    if (ending == Ending::Background) {
        c.run("wait 60");
        c.run("foreground");
        expectCovered(c, kind, "once the user is back");
    }
    if (watch)
        EXPECT_EQ(watch->stop(), std::vector<std::string>{})
            << "nothing played unseen, and no sound started on its own under the cover";
    if (ending == Ending::Ended)
        endAndStartAgain(c);
    else
        closeCover(c, kind);
}

// The part of `all` from its first event on that `first` names (none when absent).
std::vector<std::string> from(const std::vector<std::string>& all, const std::string& first) {
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == first) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
    return {};
}

// Whether `all` begins with `start`.
bool beginsWith(const std::vector<std::string>& all, const std::vector<std::string>& start) {
    return all.size() >= start.size() && std::equal(start.begin(), start.end(), all.begin());
}

void waitFor(CoverCase& c, double seconds) {
    std::ostringstream line;
    line << "wait " << seconds;
    c.run(line.str());
}

// Where the user ends once every cover has gone: on a screen that leads on,
// or where the same journey ends when nothing covers the app.
void expectToLeadOn(CoverCase& c, const std::string& dryFront) {
    if (c.front() == dryFront) return;
    expectAControl(c);
}

// ---- a journey's last move under a cover ------------------------------------------------

// The app with the journey's moves made but its last.
void upToTheSubject(CoverCase& c, const walk::Journey& journey) {
    walk::prepareWorld(c);
    std::string failed;
    ASSERT_TRUE(walk::replay(c, journey, journey.moves.size() - 1, &failed))
        << journey.text() << ": " << failed << " could not be made again";
    c.clearEvents();
}

// The same journey without its last move: what the covers alone leave, once
// the user has closed them (or started the app again).
Kept withoutTheSubject(const walk::Journey& journey, const Crossing& which) {
    static std::map<std::pair<std::string, Crossing>, Kept> twins;
    walk::Journey before = journey;
    before.moves.pop_back();
    auto key = std::make_pair(before.text(), which);
    if (auto it = twins.find(key); it != twins.end()) return it->second;
    auto [kind, moment, ending] = which;
    CoverCase c;
    upToTheSubject(c, journey);
    // Where no user could bring the cover before the subject, the journey goes on without it.
    bringCover(c, kind);
    walk::settle(c);
    waitFor(c, 5);
    endTheCover(c, kind, ending, nullptr);
    return twins[key] = kept(c);
}

// What a notice brings takes the place of the cover, by the notices' own
// rules (which the covers' own notices follow over the app's screens, sheets
// and panels): a notice's detail screen (a notice's, or its panel's link's)
// comes in front, over another notice's and in place of a sheet up, and a
// notice's panel takes the place of the panel up, one at a time.
bool takesTheCoversPlace(CoverCase& c, CoverKind kind) {
    if (kind == CoverKind::ShareSheet || kind == CoverKind::Notice)
        return !coverUp(c, kind) && c.front() == "NotificationDetailsViewController";
    if (kind == CoverKind::PopUp) return !coverUp(c, kind) && popUpShown(c);
    return false;
}

void checkSubject(const walk::Journey& journey, const walk::DryRun& dry, const Crossing& which) {
    auto [kind, moment, ending] = which;
    const walk::Move& subject = journey.moves.back();
    CoverCase c;
    upToTheSubject(c, journey);
    if (::testing::Test::HasFatalFailure()) return;
    bool came = true, made = true;
    switch (moment) {
        case Moment::Before:
            came = bringCover(c, kind);
            walk::settle(c);
            made = walk::perform(c, subject);
            break;
        case Moment::SameTurn:
            made = walk::perform(c, subject);
            came = bringCover(c, kind);
            break;
        case Moment::JustAfter:
            made = walk::perform(c, subject);
            walk::settle(c);
            came = bringCover(c, kind);
            break;
    }
    // No user could bring this cover here, or make the move under it.
    if (!came || !made) return;
    walk::settle(c);
    if (moment == Moment::Before && takesTheCoversPlace(c, kind)) return;
    UnseenWatch watch(c, kind);
    expectCovered(c, kind, "as it came");
    waitFor(c, 5);
    expectCovered(c, kind, "5 seconds later");
    // What the app did before it ended, when it ends.
    std::vector<std::string> events;
    if (ending == Ending::Ended) events = subjectEvents(c);
    endTheCover(c, kind, ending, &watch);
    const Kept now = kept(c);
    waitFor(c, dry.ranFor);
    if (::testing::Test::HasFatalFailure()) return;
    if (ending != Ending::Ended) events = subjectEvents(c);
    expectToLeadOn(c, ending == Ending::Ended ? "MainViewController" : dry.front);

    const std::string& first = dry.events.empty() ? std::string() : dry.events.front();
    const bool cameUp = std::find(events.begin(), events.end(), first) != events.end();
    if (ending != Ending::Ended && cameUp) {
        EXPECT_TRUE(beginsWith(from(events, first), dry.events))
            << "it happened as it does when nothing covers the app: " << ::testing::PrintToString(from(events, first))
            << " where " << ::testing::PrintToString(dry.events);
        return;
    }
    const Kept alone = withoutTheSubject(journey, which);
    if (ending != Ending::Ended) {
        EXPECT_EQ(differences(alone, now), std::vector<std::string>{})
            << "refused (" << ::testing::PrintToString(events) << " where " << ::testing::PrintToString(dry.events)
            << "), it left everything as it was";
    } else {
        // The app ended under the cover, the subject begun or not: nothing stored
        // is lost (what the user named may lie under that name).
        EXPECT_TRUE(now.home.holdsEveryPlaceOf(alone.home, {walk::kTyped}))
            << ::testing::PrintToString(HomeState::differences(alone.home, now.home, {walk::kTyped}));
    }
    if (ending == Ending::Ended && journey.moves.size() > 1) return;  // the journey is gone with the app
    // The same subject, once the covers have gone, happens.
    walk::worldAnswers();
    c.clearEvents();
    ASSERT_TRUE(walk::perform(c, subject))
        << subject.label << " can be made again (it was refused: " << ::testing::PrintToString(events) << " where "
        << ::testing::PrintToString(dry.events) << "; now in front: " << walk::stateInFront(c) << ")";
    walk::settle(c);
    waitFor(c, dry.ranFor);
    EXPECT_TRUE(beginsWith(subjectEvents(c), dry.events))
        << "the same then happens: " << ::testing::PrintToString(subjectEvents(c)) << " where "
        << ::testing::PrintToString(dry.events);
    expectToLeadOn(c, dry.front);
}

// A later step of the journey's screen, `at` seconds after its last move.
void checkStep(const walk::Journey& journey, const walk::DryRun& dry, double at, const Crossing& which) {
    auto [kind, moment, ending] = which;
    CoverCase c;
    upToTheSubject(c, journey);
    if (::testing::Test::HasFatalFailure()) return;
    auto& loop = c.app.env().runLoop();
    const double start = loop.now();
    ASSERT_TRUE(walk::perform(c, journey.moves.back()));
    walk::settle(c);
    // The cover comes half a second before the step, in its turn (after it,
    // at its moment), or just after it.
    const double coverAt = moment == Moment::Before     ? std::max(at - 0.5, loop.now() - start)
                           : moment == Moment::SameTurn ? at
                                                        : at + 0.01;
    bool came = false, possible = true;
    // What plays is watched from the cover's coming: the step comes under it.
    std::optional<UnseenWatch> watch;
    auto timer = loop.after(coverAt - (loop.now() - start), [&c, &came, &possible, &watch, kind = kind] {
        came = true;
        possible = bringCover(c, kind);
        if (possible) watch.emplace(c, kind);
    });
    waitFor(c, at + 1 - (loop.now() - start));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(came);
    if (!possible) return;  // no user could bring this cover here
    expectCovered(c, kind, "after the step's moment");
    waitFor(c, 5);
    expectCovered(c, kind, "5 seconds later");
    endTheCover(c, kind, ending, &*watch);
    if (ending == Ending::Ended) {
        expectAControl(c);
        return;
    }
    waitFor(c, dry.ranFor);
    if (::testing::Test::HasFatalFailure()) return;
    expectToLeadOn(c, dry.front);
    EXPECT_TRUE(beginsWith(subjectEvents(c), dry.events))
        << "the step happened once the cover had gone: " << ::testing::PrintToString(subjectEvents(c)) << " where "
        << ::testing::PrintToString(dry.events);
}

// ---- the entries ---------------------------------------------------------------------

// What the command's row says it brings up, for a command's entry.
std::optional<router::Brings> rowSays(const walk::Move& entry) {
    if (entry.kind != walk::MoveKind::Command || entry.target.starts_with("#")) return std::nullopt;
    for (const auto& cmd : everyCommand())
        if (entry.target.starts_with(std::string(cmd.scheme) + ":")) return cmd.row->brings;
    return std::nullopt;
}

const char* name(router::Brings b) {
    switch (b) {
        case router::Brings::Nothing: return "nothing";
        case router::Brings::Screen: return "a screen";
        case router::Brings::Alert: return "an alert";
    }
    return "";
}

void walkAndCross(const walk::Move& start, std::size_t& subject) {
    const walk::Walk& found = walk::walked(start);
    EXPECT_EQ(found.unsteady, std::vector<std::string>{}) << "the app does the same each time";
    if (auto says = rowSays(start)) {
        const auto brings = found.entry.bringsScreen ? router::Brings::Screen
                            : found.entry.opens      ? router::Brings::Alert
                                                     : router::Brings::Nothing;
        EXPECT_EQ(brings, *says) << start.label << " brings up " << name(brings) << ", where its row says "
                                 << name(*says);
    }
    for (const auto& reached : found.reached) {
        if (reached.byWaiting) continue;  // its step is its journey's, crossed there
        const walk::Journey& journey = reached.journey;
        const bool tap = journey.moves.back().isUsersTap();
        // A move that shows or closes nothing (it changes what a screen shows) has
        // nothing a cover could meet but its screen's later steps.
        if (!reached.dry.events.empty())
            for (const auto& which : casesOf(subject, tap)) {
                SCOPED_TRACE(journey.text() + ": " + caseName(which));
                checkSubject(journey, reached.dry, which);
            }
        ++subject;
        for (double at : reached.dry.steps) {
            for (const auto& which : casesOf(subject, false)) {
                std::ostringstream trace;
                trace << journey.text() << ": its screen's step at " << at << " s; " << caseName(which);
                SCOPED_TRACE(trace.str());
                checkStep(journey, reached.dry, at, which);
            }
            ++subject;
        }
    }
}

class AnEntryUnderEveryCover : public ::testing::TestWithParam<walk::Move> {};

TEST_P(AnEntryUnderEveryCover, HappensOrLeavesNothingChangedAndTheCoversStayUntilClosed) {
    const walk::Move& entry = GetParam();
    const auto all = walk::entries();
    std::size_t subject = static_cast<std::size_t>(std::find(all.begin(), all.end(), entry) - all.begin());
    const auto starts = walk::startsOf(entry);
    EXPECT_FALSE(starts.empty()) << entry.label << " offers the page actions";
    for (const auto& start : starts) walkAndCross(start, subject);
}

std::string entryName(const ::testing::TestParamInfo<walk::Move>& info) {
    std::string out;
    const walk::Move& m = info.param;
    switch (m.kind) {
        case walk::MoveKind::Start: return "start";
        case walk::MoveKind::Plugin: out = "plugin_" + m.target; break;
        case walk::MoveKind::World: out = "device_" + m.label; break;
        default:
            if (m.target.starts_with("#")) {
                out = "link_" + m.target.substr(1);
            } else {
                for (const auto& cmd : everyCommand())
                    if (m.target.starts_with(std::string(cmd.scheme) + ":"))
                        out = std::to_string(cmd.number()) + "_" + std::string(cmd.scheme);
            }
    }
    for (char& ch : out)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return out;
}

// The entries whose journeys are crossed with the covers: every one, what
// the device brings on its own (a notice, a push) too, whose screens are
// walked like the others'. Half of them (the first or the second), so that
// the walk is two suites, each a ctest entry of its own that can run beside
// the other: a whole walk in one process would outlast the rest of the
// program's entries on two cores. (No entry's walk or case depends on
// another's.)
std::vector<walk::Move> crossedEntries(int half) {
    auto all = walk::entries();
    const auto middle = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
    return half == 0 ? std::vector<walk::Move>(all.begin(), middle) : std::vector<walk::Move>(middle, all.end());
}

INSTANTIATE_TEST_SUITE_P(TheWalkFirstHalf, AnEntryUnderEveryCover, ::testing::ValuesIn(crossedEntries(0)), entryName);
INSTANTIATE_TEST_SUITE_P(TheWalkSecondHalf, AnEntryUnderEveryCover, ::testing::ValuesIn(crossedEntries(1)),
                         entryName);

}  // namespace
}  // namespace tovimar::test
