#pragma once
// Where the navigations of one engine view stand, and what each event of the
// engine makes of them: plain C++, no toolkit, so that every rule runs in a
// unit test without a display. The module (WebKitModule.cpp) translates the
// engine's signals into the events below and carries out the effects each
// returns, in order; it decides nothing about navigations itself.
//
// A navigation the module follows is one object (Navigation) with a named
// state and who asked for it: the caller's load (App), the user's tap (User),
// or the page's own navigation (Page: one moved to another storage group, or
// one to another app's address whose frame is still to be found). Which
// frame asked (Asker) stays with it from its first event to its last,
// redirects included. Which of the engine's decisions is a load the caller
// asked for, and what a failure that waits for a check of its server's
// certificate holds back, are decided here too. docs/architecture.md ("A
// navigation's state") lists the states, the transitions and the orders in
// which the engine reports events.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui::webkit {

// Microseconds on a monotonic clock (the module's).
using Micros = std::int64_t;

// How many navigations (or moves, or lines) a page may still start now: the
// rate's worth of `burstSeconds` at most, which comes back at the rate (a
// bucket of tokens). A page that loads with many frames at once spends it.
struct Allowance {
    bool counted = false;  // not yet: a full allowance
    double left = 0;
    Micros at = 0;  // when `left` was counted
    // Takes one if one is left; otherwise, when `wait` is given, the microseconds until one is.
    bool take(Micros now, double perSecond, double burstSeconds, Micros* wait = nullptr);
};

// Who asked for a navigation.
enum class Origin {
    App,   // the caller's load (a load, a reload, a step in the history)
    User,  // the user's: the first navigation with the user's gesture in the app's evaluation (a tap: a link or a form)
    Page,  // the page (or a frame in it) by itself
};

// Which frame asked for a navigation.
enum class Asker {
    MainFrame,
    Frame,
    Unknown,  // not yet known: the engine's decision does not say
};

// Where a navigation stands.
enum class NavigationState {
    AskedByApp,            // the caller asked for it; the engine's decision of it is still to come
    AwaitingAnswer,        // put to the caller; its answer is still to come
    Ahead,                 // allowed; its load's start in the engine is still to come
    Started,               // its main-frame load started in the engine
    CutShort,              // started, and the engine cancelled it: whose newer navigation did is still to come
    WentOnWithoutThePage,  // goes on in a new engine view of the same group, where the page is not
    Moved,                 // goes on in an engine view of another storage group
    AwaitingWhichFrame,    // another app's address, gone on in the engine: which frame asked is still to come
    Committed,             // its page replaced the one shown
    Ended,
};

const char* stateName(NavigationState state);

// A navigation the module follows.
struct Navigation {
    Origin origin = Origin::App;
    NavigationState state = NavigationState::AskedByApp;
    Asker asker = Asker::Unknown;
    // Its address as the engine writes it (empty: not known, any address), and how it goes.
    std::string uri;
    std::string method = "GET";
    int type = 0;  // TOVIMAR_WEB_LINK ...
    bool gesture = false;
    bool redirect = false;
    // The user's action it came in (or after, from a timer the action set):
    // the latest the page's process had begun as it asked (actionReached).
    std::uint64_t action = 0;
    // The decision put to the caller (an id the module gives), while its answer is awaited.
    std::uint64_t decision = 0;
    // The caller allowed it (its decision is not asked again where it goes on).
    bool decided = false;
    // Its start was told to the caller already (a navigation that goes on elsewhere).
    bool startTold = false;
    // A tap allowed in this engine view: the next load that starts here is its own.
    bool startsNext = false;
    // A navigation of the page's came while the tap's answer was awaited.
    bool cut = false;
    // The caller's number of its load (App; 0: none), as appLoads gave it.
    std::uint64_t appLoad = 0;
    // A navigation of the page's came while it was allowed and its start was
    // still to come: the round trip after which, with no start by then, the
    // engine dropped it for that one (0: none came).
    std::uint64_t droppedUnlessStartedBy = 0;
    // The round trip after which what is still unknown is known (0: none asked).
    std::uint64_t roundTrip = 0;
    // Which of the view's navigations to another app's address it is (1, 2...).
    std::uint64_t number = 0;
    Micros at = 0;  // when it came
    // The failure the engine reported as it cut the load short (CutShort).
    struct Failure {
        std::string uri;
        int reason = 0;
        std::string message;
        // The engine's end of the load, which follows its failure, came too
        // (at the view's address then).
        std::optional<std::string> finished;
    };
    std::optional<Failure> held;
    // The load as the caller asked for it, to be asked again where it goes on without the page.
    struct Request {
        bool bytes = false;  // loaded from `data`, of `mimeType` in `encoding`, at `uri`
        std::string uri, headers, data, mimeType, encoding;
    };
    Request request;

    bool ahead() const { return state == NavigationState::Ahead || state == NavigationState::Started; }
};

// A navigation decision of the engine, as the module reads it.
struct Decision {
    std::uint64_t id = 0;  // the module's name for the engine's decision
    bool newWindow = false;
    std::string uri;
    std::string method = "GET";
    int type = 0;            // TOVIMAR_WEB_LINK ...
    bool linkOrForm = false;  // a link followed or a form sent
    bool redirect = false;
    bool gesture = false;
    bool shownByTheEngine = false;  // a web, file, data... address: not another app's
    bool reserved = false;          // one of the caller's commands that only documents of files may send
    bool webAddress = false;        // http or https
    bool fileAddress = false;       // a file's: only documents of files may go there
    // Of a navigation the user's tap would follow: a GET of another page in
    // the engine view's storage group (not a move within the page shown).
    bool loadsAnotherPageOfTheGroup = false;
};

// What the engine view shows now.
struct PageShown {
    bool file = false;  // its main frame shows a file: the app's own page
    std::string uri;
};

// What the module does, in order.
struct Effect {
    enum class Kind {
        Use,            // the decision goes ahead
        Ignore,         // the decision is refused
        AskCaller,      // the decision is put to the caller (`flag`: it is the caller's own load, `appLoad`)
        GoOnWithoutThePage,  // the followed load goes on in a new engine view (`flag`: its start was told)
        PutOtherApp,    // another app's address put to the caller now (`flag`: the main frame's, its way hidden), as `navigation`
        ReportLoad,     // the main-frame load event `event` at `uri` goes to the caller
        ReportFailure,  // the load at `uri` failed (`reason`, `text`)
        Refused,        // a refusal said (`text`)
        NavigationRefused,     // a navigation of the page's refused past its allowance (counted)
        OwnNavigationRefused,  // a navigation of the app's own page to `uri` refused past its allowance (said)
        RoundTrip,      // a round trip to the page's process, named `roundTrip`
        ReportMove,     // the page moved within itself (its rate applies)
        CheckTrust,     // the module asks the server of the failed load at `uri` for its certificate (trustChecked)
        CancelTrustCheck,  // that question goes unanswered: something newer came
        SettledAfterOtherApps,  // the caller's round trip, held for navigations to another app's address, is told
        MarkAction,     // the page's process answers at once, ahead of the caller's script, that it has begun action `roundTrip` (actionReached)
    };
    Kind kind;
    bool flag = false;
    int event = 0;
    std::string uri;
    int reason = 0;
    std::string text;
    std::uint64_t roundTrip = 0;
    std::uint64_t appLoad = 0;
    Navigation navigation;
};
using Effects = std::vector<Effect>;

// The navigations of one engine view and the events that move them.
class Navigations {
public:
    // The bounds: the page's navigations and moves a second (their allowance
    // is ten seconds' worth), and how long a navigation to another app's
    // address that the engine went on with may keep the caller's round trip.
    static constexpr double kBurstSeconds = 10;
    static constexpr Micros kOtherAppLimit = 2'000'000;
    // The most such navigations awaited at once (the oldest goes), and the most
    // loads of the caller's whose decision is still to come (the oldest goes).
    static constexpr std::size_t kMostOtherAppsAwaited = 64;
    static constexpr std::size_t kMostAppLoadsAwaited = 64;
    // The texts of the refusals.
    static constexpr const char* kAnotherApp = "another app's address (one user action opens one at most)";
    static constexpr const char* kNewWindow = "a new window (one user action opens one at most)";

    explicit Navigations(double navigationsPerSecond = 5) : perSecond_(navigationsPerSecond) {}
    void setNavigationsPerSecond(double perSecond) { perSecond_ = perSecond; }

    // ---- The caller ----
    // The caller asks for a load at `uri` (as the engine writes it; nothing:
    // not known): what the page and the user started before is followed no
    // more. The load's number (appLoad) is the caller's name for it: the
    // engine's decision of it is put to the caller with it. A page the caller
    // has post a form as it loads (`postsTo`: the form's address) is one load
    // in two steps: the post is the number after the page's.
    Effects appLoads(std::optional<std::string> uri, Navigation::Request request,
                     std::optional<std::string> postsTo = std::nullopt);
    std::uint64_t lastAppLoad() const { return lastAppLoad_; }
    // The caller stops the view: nothing is followed any more, and the
    // engine's decisions of the loads it had asked for are refused unasked.
    Effects appStops();
    // The caller's evaluation (a user's action) begins, and ends. The first
    // navigation with the user's gesture it starts is the user's: a link
    // followed or a form sent while it runs; of the user's tap (`tap`: a
    // click the caller makes for the user), any navigation from its start
    // until a round trip asked at its end answers (what its handler started:
    // a location it set, which the engine goes to on its next task). Not what
    // a page's timers start with a gesture it got once (the engine carries it
    // on): a page looping so would spend nothing at each of the caller's calls.
    // Its mark (MarkAction) goes to the page's process ahead of its script:
    // what the process asks for before the mark answers is of the actions
    // before and spends their outside window, not this one's (a burst that a
    // frame started on an earlier action's gesture may reach the caller
    // after its next call has begun).
    Effects actionBegins(bool tap = false);
    Effects actionEnds();
    // The page's process answered the mark of action `action`: it has begun that evaluation.
    void actionReached(std::uint64_t action);

    // ---- The engine's events ----
    // A navigation to decide (`page`: what the engine view shows now).
    Effects asked(const Decision& decision, const PageShown& page, Micros now);
    // The caller's answer to decision `id` put to it (at once, within AskCaller's call, or later): whether the decision goes ahead, and what follows.
    Effects answered(std::uint64_t id, bool use);
    // The main frame's load started, was redirected, committed, finished (`uri`: the view's address then).
    Effects started(const std::string& uri, Micros now);
    Effects redirected(const std::string& uri);
    Effects committed(const std::string& uri);
    Effects finished(const std::string& uri);
    // The main frame's load at `uri` failed; `cancelled`: the engine cancelled
    // it (a newer navigation, a stop); `transportCancelled`: its transfer was
    // cancelled under it, as the engine reports now and then a certificate it
    // refused (an https load's failure then waits for a check of its own).
    Effects failed(const std::string& uri, bool cancelled, int reason, const std::string& message,
                   bool transportCancelled = false);
    // The module's check of the failed load's server (CheckTrust) answered:
    // whether its certificate is one nobody vouches for (`message`: what the
    // check said then).
    Effects trustChecked(bool untrusted, const std::string& message);
    // A response of the main frame's came: a start held is another load's.
    Effects mainFrameResponse() {
        Effects out;
        tellHeldStart(out);
        return out;
    }
    // The engine got busy with a navigation, or idle again (showing `uri`).
    void busy() { startedSinceBusy_ = false; }
    Effects idle(const std::string& uri);
    // The page moved within itself to `uri` (reported).
    void moved(const std::string& uri);
    // The engine does not show what the load at `uri` brought (a type it
    // cannot show), or made a download of it: the load ends so.
    void endsUnshown(const std::string& uri);
    // The page's process answered round trip `id` (what it sent before came first).
    Effects roundTripAnswered(std::uint64_t id);
    // The page's process ended.
    Effects processEnded();
    // A frame of the page shows an outside document (the page guard said so).
    void outsideFrameShown() { outsideFrame_ = true; }
    // The main frame went to a page of another storage group at `uri`, which
    // the page guard refused: it moves to a new engine view of that group
    // (what that asks of the module), or nothing when it is of no account (a
    // navigation the caller's load, asked for since, cut short).
    std::optional<Effects> movesToOtherGroup(const std::string& uri);
    // The engine view is replaced by a new one (`followed` stays followed there).
    Effects engineViewReplaced();
    // The caller's round trip came back: whether it waits for navigations to
    // another app's address made before it (told by SettledAfterOtherApps).
    bool holdSettle();
    void dropSettle() { settleAwaits_.reset(); }
    bool settleHeld() const { return settleAwaits_.has_value(); }
    // Time passed: navigations to another app's address past their limit are given up.
    Effects late(Micros now);
    // When the oldest navigation to another app's address is past its limit (nothing: none awaits).
    std::optional<Micros> lateAt() const;

    // ---- What the module reads ----
    const std::optional<Navigation>& followed() const { return followed_; }
    const std::deque<Navigation>& otherApps() const { return otherApps_; }
    bool underWay() const { return underWay_; }
    bool outsideFrame() const { return outsideFrame_; }
    const std::string& shownUri() const { return shownUri_; }
    void setShownUri(const std::string& uri) { shownUri_ = uri; }
    bool heldStart() const { return heldStart_; }
    bool hidden() const { return hidden_; }
    // Whether a navigation the page (or the user) starts with a gesture may be the user's one of the action now.
    bool inAction() const { return evaluating_ || actionEndsBy_ != 0; }
    // A failure waits for its check (CheckTrust).
    bool checkingTrust() const { return trust_.has_value(); }

private:
    // A load the caller asked for that the engine has still to ask about, in
    // order; `post`: the post of a page the caller has post a form, a step of
    // the load before it; `stopped`: a stop came since.
    struct AppLoad {
        std::uint64_t number = 0;
        std::string uri;  // empty: not known, any address
        bool post = false;
        bool stopped = false;
    };
    // The caller's load decision `d` is of (the loads asked for before it go): none for any other.
    std::optional<AppLoad> takeAppLoad(const Decision& d);
    // Round trips under way answer from no process that matters now (its end, a new engine view).
    void roundTripsVoid();
    // The user's navigation (actionBegins; knowing spends it). Only a link or
    // a form of it is followed as the user's tap: a navigation a script starts
    // may be a frame's (a frame the tap puts in the page loads with the gesture).
    bool usersNavigation(const Decision& decision);
    // The first outside window of user action `action`: with a gesture, once.
    bool oneOutsideWindow(bool gesture, std::uint64_t action);
    bool oneOutsideWindow(bool gesture, std::uint64_t action, const char* what, Effects& out);
    Effects goOnWithoutThePage(bool started);
    // The main frame's load started (its start not held).
    void startNow(const std::string& uri, Effects& out);
    void forget(Effects* out = nullptr);
    // The failure of the load at `uri` told, or held for a check of its server's certificate (`checkable`).
    void reportFailure(const std::string& uri, int reason, const std::string& message, bool checkable, Effects& out);
    // The end of the load at `uri` told, or held with a failure that waits for its check.
    void reportFinished(const std::string& uri, Effects& out);
    // Something newer came than the load whose failure waits for its check: its failure and end are told as the engine said.
    void endTrustCheck(Effects& out);
    // Whether `uri` is an address of the document the view shows (a move within it).
    bool withinThePageShown(const std::string& uri) const;
    void tellHeldStart(Effects& out);
    void otherAppsLeft(Effects& out);
    std::optional<Navigation> takeAwaited(const std::string& uri);
    void putOtherApp(const Navigation& navigation, bool mainFrame, Effects& out);
    // The id of the round trip whose answer shows what the page's process did
    // up to now (asked for now, or next when one is under way).
    std::uint64_t roundTripAfterNow(Effects& out);
    // The navigations to another app's address whose round trip answered while
    // no start of the main frame's was held since: a frame's.
    void resolveFrames(Effects& out);

    double perSecond_;
    // The caller's load, the user's tap, or a navigation moved to another group.
    std::optional<Navigation> followed_;
    // The loads the caller asked for that the engine has still to ask about, the oldest first.
    std::deque<AppLoad> appAsked_;
    std::uint64_t appLoadsMade_ = 0;
    std::uint64_t lastAppLoad_ = 0;
    // A stop came, and no decision since.
    bool stopped_ = false;
    // The failure that waits for a check of its server's certificate, and the
    // end of its load held with it.
    struct TrustCheck {
        std::string uri;
        std::string message;  // the engine's
        std::optional<std::string> finished;
    };
    std::optional<TrustCheck> trust_;
    // Navigations to another app's address whose frame is still to be found, the oldest first.
    std::deque<Navigation> otherApps_;
    std::uint64_t otherAppsMade_ = 0;
    // The round trips asked for (the last's id) and answered; one at a time,
    // and another wanted once it answers (for what was decided after it went).
    std::uint64_t roundTrips_ = 0;
    std::uint64_t roundTripsAnswered_ = 0;
    bool roundTripWanted_ = false;
    // A main-frame start held while such navigations await (it may be the way
    // to one of them), and the main frame's way to one, hidden to its end.
    bool heldStart_ = false;
    std::string heldUri_;
    bool hidden_ = false;
    // The caller's round trip waits for the navigations to another app's address made before it.
    std::optional<std::uint64_t> settleAwaits_;
    // A frame of the document the main frame shows showed an outside document.
    bool outsideFrame_ = false;
    // Between a main-frame load's start and its end; a start since the engine
    // got busy; the address last reported as shown.
    bool underWay_ = false;
    bool startedSinceBusy_ = false;
    std::string shownUri_;
    // The caller's evaluation is under way, or the round trip at the end of
    // the user's tap (actionEndsBy_) is still to answer; what it has spent of
    // the user's action.
    bool evaluating_ = false;
    bool tap_ = false;
    std::uint64_t actionEndsBy_ = 0;
    std::uint64_t actions_ = 0;
    // The latest action the page's process has begun (its mark answered):
    // what it asks for now is of that one, which opens its outside window.
    std::uint64_t pageAction_ = 0;
    bool navigationSinceAction_ = false;
    // The latest actions that opened their outside window (a navigation
    // whose frame is known later spends its own action's, not the latest's).
    std::deque<std::uint64_t> windowsOpened_;
    // The allowances of navigations: the app's own page's (its main frame, a
    // document of its files), and what may be an outside frame's in it, so that
    // no frame spends what the app's page needs.
    Allowance navigations_;
    Allowance frameNavigations_;
};

}  // namespace platform::ui::webkit
