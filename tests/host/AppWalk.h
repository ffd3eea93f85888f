#pragma once
// The app as a user finds it: a walk from its start. The page may send every
// command of the command table (each with a URL generated from its row), follow
// every link of its start page and call every action of every plugin of its
// web container; whatever comes up then offers its controls (buttons,
// switches, segments, sliders, fields, search bars, rows, items, tabs, map
// pins, what its gesture recognisers take, the buttons of an alert or a sheet,
// and the answers the user gives the device's own screens: the picker, the
// camera, the composers, the share sheet, the open-in menu, the photo editor)
// and the world answers the device's own doing (the barcode reader's camera
// reads a code). The walk tries each, state after state, to the depth that
// reaches every state it can tell apart (the screen in front and the alert or
// sheet over it); and for each journey it finds, in a dry run, the steps the
// screen takes later on its own (after a timer, a network or device answer).
//
// Nothing here names a screen, a control or a step of the app: a new command,
// control or screen joins the walk as it is written. The world the app runs in
// is set here (loopback servers for every outside service, a clip, books and
// pictures in its folders, a ready ad), as a user's device and the outside
// world would offer them.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "platform/core/RunLoop.h"

namespace tovimar::test::walk {

// ---- the world -------------------------------------------------------------------

// What goes with the app's process (and is set again after a relaunch): the
// run loop as the host runs it, the loopback servers of the outside services
// and their answers, the microphone, the page's answers to the app's questions.
void worldOfTheProcess(Covered& c);
// The app after its start in that world, with what the user keeps on the
// device (a clip, books, pictures, a step history), an interstitial ready and
// the icon's badge at 3.
void prepareWorld(Covered& c);
// The world answers what it was asked meanwhile (an ad for every interstitial
// that loads).
void worldAnswers();
// A silent world: the outside services the world's loopback server stands
// for go back to their own addresses (outside this machine, as every other
// service's), and the world's address in a move's URL (a feed's) becomes
// LoopbackServer::silentPort(), which never answers; the URLs stay so for the
// test program until worldSpeaksAgain().
void silenceTheWorld(Covered& c);
void worldSpeaksAgain();

// ---- moves -----------------------------------------------------------------------

// What the user types wherever the walk types (a field, a search bar, an
// alert's field): the name the user gives what the app keeps ("walk.mov").
inline constexpr const char* kTyped = "walk";

enum class MoveKind {
    Start,    // nothing: the app as it starts (its walk tries the main screen's own controls)
    Command,  // the page follows a command link
    Plugin,   // the page calls a plugin's action
    Control,  // the user works a control of the screen in front
    Alert,    // the user taps a button of the alert or sheet on top
    Device,   // the user answers a device's own screen (a picker, a composer...)
    World,    // the world answers or brings something (the camera reads a code, a notice comes)
};

struct Move {
    MoveKind kind = MoveKind::Command;
    std::string label;        // what is done, as a reader says it ("tap id=back", "row 0.1")
    std::string target;       // the URL, the plugin call, or the control's signature
    std::size_t ordinal = 0;  // which of the controls with this signature
    // The virtual seconds the walk lets pass after the move before the next.
    double waitAfter = 0;
    // Whether a user's tap: it cannot be made while a screen or an alert covers its control.
    bool isUsersTap() const { return kind == MoveKind::Control || kind == MoveKind::Alert || kind == MoveKind::Device; }
    bool operator==(const Move&) const = default;
};

inline void PrintTo(const Move& move, std::ostream* out) { *out << move.label; }

// Every way in from the start: the start itself, the commands of the table,
// the start page's links, the plugins of the web container (read from the
// code and the bundle, no app run; a plugin's entry stands for its actions),
// and what the device brings on its own (a notice, a push).
std::vector<Move> entries();
// The actions of a plugin's entry, each a move of its own (its plugin asked in `c`).
std::vector<Move> pluginActions(Covered& c, const Move& plugin);

// What the user and the world can do now, in front, in a fixed order.
std::vector<Move> movesInFront(Covered& c);

// Makes the move, without running the app's loop after it; false when it
// cannot be made now (its control is gone, or covered by a screen or an alert).
bool perform(Covered& c, const Move& move);

// ---- journeys --------------------------------------------------------------------

struct Journey {
    std::vector<Move> moves;
    std::string text() const;  // "navigate x: > tap y > row 0.1"
    bool operator==(const Journey&) const = default;
};

// The app settles after a move, as after any line of the user's.
void settle(Covered& c);
// Runs the journey's first `count` moves, each followed by its wait; false,
// with the failed move's label in `failed`, when one could not be made.
bool replay(Covered& c, const Journey& journey, std::size_t count, std::string* failed = nullptr);

// The state in front as the walk tells states apart: the class of the screen
// in front and the buttons of the alert or sheet over it.
std::string stateInFront(Covered& c);
// The screen classes shown now, by their qualified names: the presentation
// stack (children included) and every screen whose view is in a window.
std::set<std::string> screensShown(Covered& c);

// Every screen class shown while it lives: looked at on the turn after each
// screen, alert or sheet that comes or goes.
class ScreenWatch {
public:
    explicit ScreenWatch(Covered& c);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    const std::set<std::string>& screens();

private:
    Covered& c_;
    std::set<std::string> screens_;
    platform::TimerGroup looks_;
};

// ---- what a move does: its dry run -------------------------------------------------

// How long a dry run lets the app run on after the move: a minute at least,
// then on while something the app does is still due, once (a delayed call)
// or again and again (a repeating timer, followed as far as the others), up to
// ten minutes after the move (a screen's step on its own comes well within that).
inline constexpr double kRunOn = 60;
inline constexpr double kLookAhead = 600;
// Lets the app run on so after a move made at `start` (its run loop's time).
void runOnAfterAMove(Covered& c, double start);

struct DryRun {
    // What the app showed and closed from the move on (its screens, alerts,
    // sheets and movies), the covers' own doing left out.
    std::vector<std::string> events;
    std::string front;          // the screen in front at the end (its className)
    bool opens = false;         // the move brought up a screen, a sheet or an alert
    bool bringsScreen = false;  // a screen or a sheet of its own, now or later on
    std::string stateAfter;     // the state in front once the move's turn was over
    // The moments (seconds after the move) at which a screen presented or
    // closed a screen, an alert came, or a player started to play (sound or
    // picture), on its own.
    std::vector<double> steps;
    std::set<std::string> screens;  // every screen class shown on the way
    // The state in front after each step, and at the end of the run.
    std::map<double, std::string> statesAfterSteps;
    double ranFor = 0;  // seconds the app ran on after the move
};
// Told of each move the walk makes, for a test that learns more of a move
// than the walk keeps (what it stored): `before` just before the move is made
// in its app, `after` once the app has run on after it (a move that brought
// something the walk tells apart), or once its turn is over (one that changed
// nothing the walk tells apart), with the journey that makes it. A move that
// could not be made gets no `after`.
struct MoveWatch {
    std::function<void(Covered&)> before;
    std::function<void(Covered&, const Journey&)> after;
};

// Replays all but the journey's last move, then makes it and lets the app run
// on (kRunOn, kLookAhead).
DryRun dryRun(const Journey& journey, const MoveWatch* watch = nullptr);

// What the app showed and closed: its screens coming and going (a refused one
// too), its alerts and sheets, its movies (but a pause under a cover and the
// going on after it), each as "kind text".
std::vector<std::string> subjectEvents(Covered& c);
// The same of one recorded event; none for an event of another kind.
std::optional<std::string> shown(Covered& c, const platform::Event& e);

// ---- the walk --------------------------------------------------------------------

struct Reached {
    Journey journey;
    std::string state;  // stateInFront at its end
    DryRun dry;         // of its last move
    // It was reached by waiting for a later step of an earlier journey's last
    // move (whose dry run already holds that step).
    bool byWaiting = false;
    std::size_t depth = 0;  // the moves after the entry that brought a new state
};

struct Walk {
    DryRun entry;                  // what the entry's own move did
    std::vector<Reached> reached;  // in the order found, the entry's first when it brought a state of its own
    // Each screen class seen, with the first journey that showed it.
    std::map<std::string, Journey> screens;
    // Moves the walk could not make again on a replay of the same journey
    // (the app did not do the same twice).
    std::vector<std::string> unsteady;
};

struct WalkLimits {
    std::size_t depth = 6;    // moves after the entry that each brought a new state
    std::size_t states = 80;  // states explored
};

// Whether the whole walk is asked for (TOVIMAR_EVERY_COVER=1: `make
// test-full`): it takes minutes, so `make test` walks one move past each entry
// and the tests built on the walk run their samples.
bool everyCover();

// The walk from one entry: its journey, then every state it leads to. The
// main screen as the app starts is walked from the start's entry alone.
Walk walkFrom(const Move& entry, WalkLimits limits = {}, const MoveWatch* watch = nullptr);
// The same, walked once in this test program (the tests that cross and the
// one that counts screens share it).
const Walk& walked(const Move& entry);
// The moves an entry stands for: itself, or each action of a plugin's entry.
std::vector<Move> startsOf(const Move& entry);
// The name of a test of each entry: its place in entries() and its label,
// letters and digits only ("12_navigate_rssfeed__"), short.
std::string entryTestName(const ::testing::TestParamInfo<Move>& info);

}  // namespace tovimar::test::walk
