// The live web engine's module: WebKitGTK behind the C interface of
// platform/ui/WebKitModule.h. Each view is a web view in an off-screen GTK
// window of the view's size, so pages lay out as they would on the device.
// The module decides nothing itself: navigations, loads, failures and the
// page's messages go to the caller's event functions, which answer navigation
// decisions when they like.

#include "platform/ui/WebKitModule.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/ui/PageMessages.h"
#include "platform/ui/webkit/Navigations.h"
#include "platform/ui/webkit/PageMemoryWatch.h"
#include "platform/ui/webkit/PageTrust.h"

#define TOVIMAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {


using platform::ui::webkit::Decision;
using platform::ui::webkit::Effect;
using platform::ui::webkit::Effects;
using platform::ui::webkit::Navigation;
using platform::ui::webkit::Navigations;
using platform::ui::webkit::PageShown;

// The name of the page guard's messages that carry what the main frame's
// document sent to the native side (its function `tovimarPost`).
constexpr const char* kPageMessage = "page-message";
// The name of the page guard's message that the main frame went to a document
// of another storage group, which the guard refused.
constexpr const char* kOtherGroupDocument = "other-group-document";
// The name of the page guard's message that a frame ran a script past the
// script limit and was taken out of its page (its address).
constexpr const char* kFrameTakenOut = "frame-taken-out";
// The names of the page guard's messages that a dialog of one of the app's
// own documents comes now, and that it is over (the dialog between is the app's).
constexpr const char* kOwnDialogComes = "own-dialog-comes";
constexpr const char* kOwnDialogOver = "own-dialog-over";
// The name of the page guard's message that says how many dialogs of the
// page's frames (none of the app's own documents) it answered in the page's
// process past their rate in the second that ended.
constexpr const char* kFrameDialogsAnswered = "frame-dialogs-answered";
// The name of the page guard's message that a frame of the page shows an
// outside document (not a file's), once for each document of the main frame.
constexpr const char* kOutsideFrame = "outside-frame";
// The name of the page guard's message that a page came into its process (the
// process's id, in decimal), whose memory the program then watches.
constexpr const char* kPageProcess = "page-process";
// The key under which a context keeps the memory limit it gives its page processes.
constexpr const char* kMemoryLimitKey = "tovimar-page-memory-limit";
// The source address of the program's own round trips to a page.
constexpr const char* kScriptSource = "tovimar:settle";
// The script world of the program's own questions to a page.
constexpr const char* kOwnWorld = "tovimar";
// Seconds a new size may take to reach the page before a resize returns without it.
constexpr double kResizeTimeout = 2;
// The key under which an engine view keeps its View.
constexpr const char* kViewKey = "tovimar-view";

// Proxies as the process's environment names them.
struct Proxies {
    std::string all, http, https, none;
};

// The pages of one web storage group (storage_group, PageTrust.h) and the
// engine that runs them: a context of its own, with its own website data and
// page processes. The app's group ("") is made with the engine; the others
// the first time a page of theirs shows, and kept to the end.
struct StorageGroup {
    std::string name;
    WebKitWebContext* context = nullptr;
};
// The name of the app's group: its bundle's pages, and the sites the app shows.
const std::string kAppGroup;

struct View;

struct Engine {
    bool started = false;
    void (*displayLost)() = nullptr;  // tovimar_web_on_display_lost
    void (*fatalError)() = nullptr;   // tovimar_web_on_fatal_error
    TovimarWebEvents events{};
    WebKitUserScript* pageScript = nullptr;
    GVariant* appFolders = nullptr;  // "(ssssas)": bundle, pages, home, documents, closed
    // The app's folders, for storage_group.
    std::string bundle, home, documents;
    // What every group's context is made with.
    std::string dataFolder, guardFolder;
    Proxies proxies;
    std::vector<std::string> localSchemes;
    std::map<std::string, std::unique_ptr<StorageGroup>> groups;
    // The bounds on what a page sends (tovimar_web_set_message_limits; the
    // program's defaults until then), and the page script's text, which new
    // views run with them.
    std::string pageScriptSource;
    size_t textBytes = static_cast<size_t>(platform::ui::kDefaultPageTextBytes);
    double perSecond = platform::ui::kDefaultPageMessagesPerSecond;
    // The bytes of texts of the pages of all the views that go to the caller
    // in all (the app's record keeps them for the run, whether their view is
    // still there or not), for each trust (PageTrustOfTexts), and those gone
    // so far (since the bounds were last set).
    size_t textBudget = static_cast<size_t>(platform::ui::kDefaultPageTextBudgetBytes);
    size_t textsKept[2] = {0, 0};
    // Seconds a script of a page may run before the page guard stops it (0: no limit).
    double scriptLimit = 0;
    // The navigations a view's page may start in a second, and the moves
    // within it the caller hears of (tovimar_web_set_navigation_limit).
    double navigationsPerSecond = platform::ui::kDefaultPageNavigationsPerSecond;
    // The memory a page process may take (tovimar_web_set_page_memory_limit;
    // 0: the engine's own choice), which the contexts made from now on give
    // their page processes; the contexts made with another limit, which the
    // views made before still use; and how many contexts were made (each has
    // folders of its own).
    size_t pageMemoryLimit = 0;
    std::vector<WebKitWebContext*> retiredContexts;
    std::size_t contextsMade = 0;
    // Ends a page process past its context's limit, from outside it (PageMemoryWatch.h).
    platform::ui::webkit::PageMemoryWatch memoryWatch;
    // The views there are, by their serial, so that an answer to a decision
    // of a view that went concerns nobody; and the last decision named.
    std::map<std::uint64_t, View*> views;
    std::uint64_t viewsMade = 0;
    std::uint64_t decisionsNamed = 0;
};

// Whose texts a page's are, for their budget and their rate: the app's own
// pages (a main frame showing a file of the app's) or any other page (a site,
// text given as a page, a frame), each with a budget and a rate of its own.
enum PageTrustOfTexts { kOwnPageTexts = 0, kOutsidePageTexts = 1 };

Engine& engine() {
    static Engine e;
    return e;
}

// The allowances of moves and of refusal lines come back over this many seconds' worth.
constexpr double kAllowanceSeconds = Navigations::kBurstSeconds;

struct View {
    void* user = nullptr;
    std::uint64_t serial = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    WebKitUserContentManager* content = nullptr;
    WebKitSettings* settings = nullptr;
    int width = 1, height = 1;
    // The storage group of the engine view `web` (it shows pages of that group only).
    std::string group = kAppGroup;
    // Where the view's navigations stand, and what the engine's events make of
    // them (Navigations.h): the module carries out what it says.
    Navigations navigations{engine().navigationsPerSecond};
    // What the pages of the view go without, as the table in
    // docs/architecture.md ("The live web engine", a load's state) says.
    struct Load {
        // The next load the caller asks for is the page loaded again
        // (tovimar_web_load_again_next): it stays in the engine view's group,
        // without what `without` names (TOVIMAR_WEB_WITHOUT_...), until the
        // caller's next load of its own.
        bool againNext = false;
        int without = 0;
        // What the page shown goes without now (set for a page loaded again).
        int withoutNow = 0;
        // The module's check of a server's certificate that the failure of a
        // load waits for (Navigations' CheckTrust; TrustCheck, below); null
        // when none runs.
        struct TrustCheck* trustCheck = nullptr;
    };
    Load load;
    // The round trips to the page (tovimar_web_settle): one under way, one
    // asked for again meanwhile; which is under way (one a new page cut off
    // answers late and counts no more); and how many of them, of the module's
    // own round trips (RoundTrip) and of its questions to a page whose load
    // may be held (HeldLoad) have not come back (the view is freed after the last).
    struct Settle {
        bool underWay = false;
        bool again = false;
        unsigned generation = 0;
        int out = 0;
    };
    Settle settle;
    // The page's messages in the current second, for each trust (an outside
    // frame's dialogs spend none of the app's own page's rate), and those
    // dropped (told of by `tellDropped` when that second ends): past the rate,
    // and past the budget of texts (Engine::textsKept counts what went to the caller).
    struct MessageRate {
        gint64 second = 0;
        double sent = 0;
    };
    MessageRate messageRates[2];
    unsigned long messagesDropped = 0;
    unsigned long frameDialogsAnswered = 0;
    unsigned long textsOverBudget = 0;
    guint tellDropped = 0;
    // One of the app's own documents said that its dialog comes, and the
    // dialog has not yet come (nor the word that it is over): the next dialog
    // is the app's own (dialogTrust).
    bool ownDialogComing = false;
    // The page's navigations refused unasked past its allowance (Navigations
    // keeps the allowance); its moves within itself past theirs merged into
    // one report when the next may go (`moveLater` makes it).
    unsigned long navigationsRefused = 0;
    platform::ui::webkit::Allowance moves;
    unsigned long movesMerged = 0;
    guint moveLater = 0;
    // A round trip came back while a merged move waited: it is told after the move.
    bool settledAfterMove = false;
    // The lines of refused requests the page may still cause before it must
    // wait (one a second, ten at once at most), and those refused past it,
    // counted in the dropped message (refuse).
    platform::ui::webkit::Allowance refusalLines;
    unsigned long requestsRefused = 0;
    // A round trip held for navigations to another app's address is given up
    // on with the oldest of them (Navigations::lateAt).
    guint otherAppsLate = 0;
    // The program ends the page's process as it closes the view (tovimar_web_close_page): not reported.
    bool closing = false;
    // The watch on a load the page's process may hold for good (HeldLoad,
    // below): its timer, the engine view its question went to, when it was
    // asked (0: none out) and which it is; and that the watch ended the
    // process (its end is reported as TOVIMAR_WEB_PAGE_HELD).
    struct HeldLoad {
        guint timer = 0;
        WebKitWebView* askedOf = nullptr;
        gint64 askedAt = 0;
        std::uint64_t question = 0;
        bool ended = false;
    };
    HeldLoad heldLoad;
    // The processes the view's page came into since its last ended, as their
    // guards said, the latest last (the engine may start one for a navigation
    // that the page then stays from): a few.
    std::vector<int> pageProcesses;
};

char* copyText(const char* text) { return text ? g_strdup(text) : nullptr; }

// Whether the engine view has the view's size.
bool hasViewSize(View* view) {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(view->web), &a);
    return a.width == view->width && a.height == view->height;
}

gint64 now() { return g_get_monotonic_time(); }

// The address the engine view shows, or "".
std::string shownNow(View* view) {
    const char* uri = webkit_web_view_get_uri(view->web);
    return uri ? uri : "";
}

// `uri` as the engine writes it (what its navigation decisions give); no address is the blank page's.
std::string engineUri(const char* uri) {
    WebKitURIRequest* request = webkit_uri_request_new(uri && *uri ? uri : "about:blank");
    std::string out = webkit_uri_request_get_uri(request);
    g_object_unref(request);
    return out;
}

// `text` as the inside of a JSON string.
std::string jsonEscaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int navigationType(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return TOVIMAR_WEB_LINK;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return TOVIMAR_WEB_FORM;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return TOVIMAR_WEB_BACK_FORWARD;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return TOVIMAR_WEB_RELOAD;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return TOVIMAR_WEB_FORM_RESUBMITTED;
        default: return TOVIMAR_WEB_OTHER;
    }
}

void tellRefused(gpointer data, const char* what);
void tellNavigationRefused(View* view, const std::string& uri);
void tellDroppedLater(View* view, gint64 windowStart);
void dropMoveLater(View* view);
void reportSameDocument(View* view);
void loadEvent(View* view, int kind, const std::string& uri);
void startTrustCheck(View* view, const std::string& uri);
void cancelTrustCheck(View* view);
void goOnWithoutThePage(View* view, bool started, const Navigation& navigation);
void startRoundTrip(View* view, std::uint64_t id, bool mark = false);
void awaitLateOtherApps(View* view);
std::optional<std::string> groupOfLoad(const char* uri);
PageTrustOfTexts trustOfTexts(View* view);

// `uri` without its fragment.
std::string_view withoutFragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// Whether the engine shows `uri` itself: an address of any other scheme opens
// another app (the phone, mail) or is one of the caller's commands.
bool shownByTheEngine(const char* uri) {
    for (const char* scheme : {"http:", "https:", "file:", "about:", "data:", "blob:", "javascript:"})
        if (g_ascii_strncasecmp(uri, scheme, std::strlen(scheme)) == 0) return true;
    return false;
}

// Whether `uri` is one of the caller's commands that only documents of files
// may send (tovimar_web_restrict_schemes).
bool reservedCommand(const char* uri) {
    gchar* scheme = g_uri_parse_scheme(uri);
    if (!scheme) return false;
    bool reserved = false;
    for (const auto& local : engine().localSchemes)
        if (g_ascii_strcasecmp(local.c_str(), scheme) == 0) reserved = true;
    g_free(scheme);
    return reserved;
}

// What the engine view shows now, for the decisions.
PageShown pageShown(View* view) { return PageShown{.file = trustOfTexts(view) == kOwnPageTexts, .uri = shownNow(view)}; }

// ---- The caller's answers to the decisions put to it ----
//
// Each decision put to the caller carries the view's serial and the name
// Navigations gave it: the answer, whenever it comes, reaches the view's
// navigations while the view is there, and concerns nobody once it went.

constexpr const char* kDecisionKey = "tovimar-decision";
struct DecisionTag {
    std::uint64_t view = 0;
    std::uint64_t id = 0;
};

// ---- Another app's address from the app's own page: the main frame's, or a frame's ----
//
// The engine's navigation decision does not say which frame navigates, and an
// outside frame in the app's own page would open another app (the phone,
// mail) as the page's own script may, without a tap. So in a page with an
// outside frame (the page guard says so as the frame's document comes), the
// engine goes on with such a navigation, or with such a redirect, and the
// engine's own reports say which frame asked: the main frame's way to an
// address the engine does not show starts and fails at that address (or is
// redirected there), a frame's reports nothing, which a round trip to the
// page's process shows (what the process sent before the answer came first).
// The main frame's goes to the caller as its navigation would have, a
// frame's only as an outside page's does (on the user's action, one outside
// window for it). The main frame's start and end on its way there are hidden
// from the caller. Nothing is registered with the engine for it: no scheme a
// frame makes up takes anything the app's own page needs.

// A navigation to another app's address put to the caller once its frame was
// known, kept on the decision made for it: the engine view it came from, its
// address, and whether the main frame's way there was hidden (allowed, it
// starts and fails as the engine's load of an address it does not show does,
// on a later turn as the engine's events come: onOtherAppAllowed).
constexpr const char* kAnsweredKey = "tovimar-answered";
struct OtherAppAnswer {
    WebKitWebView* web = nullptr;  // a reference
    std::string uri;
    bool hiddenWay = false;
    ~OtherAppAnswer() { g_object_unref(web); }
};

gboolean onOtherAppAllowed(gpointer data) {
    auto* answer = static_cast<OtherAppAnswer*>(data);
    // (The view's engine view still: not freed, nor replaced, meanwhile.)
    if (auto* view = static_cast<View*>(g_object_get_data(G_OBJECT(answer->web), kViewKey))) {
        engine().events.load(view->user, TOVIMAR_WEB_STARTED, shownNow(view).c_str());
        engine().events.failed(view->user, answer->uri.c_str(), TOVIMAR_WEB_UNSUPPORTED,
                               "the engine cannot show this address");
        engine().events.load(view->user, TOVIMAR_WEB_FINISHED, shownNow(view).c_str());
    }
    delete answer;
    return G_SOURCE_REMOVE;
}

// The navigation to another app's address, once its frame is known, put to
// the caller (Navigations decided whether it goes), with a decision made for
// it: the engine went on with it already, so the caller's answer changes
// nothing now (tovimar_web_decide).
void putOtherApp(View* view, const Navigation& navigation, bool hiddenWay) {
    GObject* asked = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_set_data_full(asked, kAnsweredKey,
                           new OtherAppAnswer{WEBKIT_WEB_VIEW(g_object_ref(view->web)), navigation.uri, hiddenWay},
                           [](gpointer answer) { delete static_cast<OtherAppAnswer*>(answer); });
    engine().events.decide(view->user, asked, navigation.uri.c_str(), navigation.method.c_str(), navigation.type,
                           navigation.redirect, 0, 0);
}

// The caller's round trip held for navigations to another app's address made
// before it: none of them awaits now (after the page's last move, if one is
// still to be told).
void tellSettledAfterOtherApps(View* view) {
    if (view->otherAppsLate) g_source_remove(view->otherAppsLate);
    view->otherAppsLate = 0;
    if (view->moveLater)
        view->settledAfterMove = true;
    else
        engine().events.settled(view->user);
}

// ---- Carrying out what the view's navigations say ----

// The decision an event is about (none for the load events), and what the
// engine said of it.
struct DecisionAt {
    WebKitPolicyDecision* decision = nullptr;
    const Decision* read = nullptr;
    std::uint64_t id = 0;
};

// Carries out `effects` in order; `at` is the decision they concern, if any.
void carryOut(View* view, const Effects& effects, const DecisionAt& at = {}) {
    for (const Effect& e : effects) {
        switch (e.kind) {
            case Effect::Kind::Use: webkit_policy_decision_use(at.decision); break;
            case Effect::Kind::Ignore: webkit_policy_decision_ignore(at.decision); break;
            case Effect::Kind::AskCaller:
                g_object_ref(at.decision);
                g_object_set_data_full(G_OBJECT(at.decision), kDecisionKey, new DecisionTag{view->serial, at.id},
                                       [](gpointer tag) { delete static_cast<DecisionTag*>(tag); });
                engine().events.decide(view->user, at.decision, at.read->uri.c_str(), at.read->method.c_str(),
                                       at.read->type, at.read->redirect, at.read->newWindow, e.appLoad);
                break;
            case Effect::Kind::GoOnWithoutThePage: goOnWithoutThePage(view, e.flag, e.navigation); break;
            case Effect::Kind::PutOtherApp: putOtherApp(view, e.navigation, e.flag); break;
            case Effect::Kind::ReportLoad: loadEvent(view, e.event, e.uri); break;
            case Effect::Kind::ReportFailure:
                engine().events.failed(view->user, e.uri.c_str(), e.reason, e.text.c_str());
                break;
            case Effect::Kind::Refused: tellRefused(view, e.text.c_str()); break;
            case Effect::Kind::OwnNavigationRefused:
                // Said with its address, and counted as every refused navigation is.
                tellNavigationRefused(view, e.uri);
                [[fallthrough]];
            case Effect::Kind::NavigationRefused:
                ++view->navigationsRefused;
                tellDroppedLater(view, now());
                break;
            case Effect::Kind::RoundTrip: startRoundTrip(view, e.roundTrip); break;
            case Effect::Kind::ReportMove: reportSameDocument(view); break;
            case Effect::Kind::CheckTrust: startTrustCheck(view, e.uri); break;
            case Effect::Kind::CancelTrustCheck: cancelTrustCheck(view); break;
            case Effect::Kind::SettledAfterOtherApps: tellSettledAfterOtherApps(view); break;
            case Effect::Kind::MarkAction: startRoundTrip(view, e.roundTrip, true); break;
        }
    }
}

// ---- The engine's decisions ----

// A navigation decision as Navigations reads it.
Decision readDecision(View* view, WebKitPolicyDecisionType type, WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* method = webkit_uri_request_get_http_method(request);
    // (a copy: the request writes its address anew, freeing the last, each time it is asked)
    const char* asked = webkit_uri_request_get_uri(request);
    const auto kind = webkit_navigation_action_get_navigation_type(action);
    Decision d{.id = ++engine().decisionsNamed,
               .newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
               .uri = asked ? asked : "",
               .method = method ? method : "GET",
               .type = navigationType(kind),
               .linkOrForm = kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED,
               .redirect = webkit_navigation_action_is_redirect(action) != 0,
               .gesture = webkit_navigation_action_is_user_gesture(action) != 0};
    d.shownByTheEngine = shownByTheEngine(d.uri.c_str());
    d.reserved = !d.shownByTheEngine && reservedCommand(d.uri.c_str());
    d.webAddress = g_ascii_strncasecmp(d.uri.c_str(), "http:", 5) == 0 ||
                   g_ascii_strncasecmp(d.uri.c_str(), "https:", 6) == 0;
    d.fileAddress = g_ascii_strncasecmp(d.uri.c_str(), "file:", 5) == 0;
    // Another page of the engine view's group (a GET, not a move within the
    // page shown; one to another group moves to an engine view of that group anyway).
    const std::string shown = shownNow(view);
    const auto group = groupOfLoad(d.uri.c_str());
    d.loadsAnotherPageOfTheGroup = g_ascii_strcasecmp(d.method.c_str(), "GET") == 0 && group &&
                                   *group == view->group && withoutFragment(shown) != withoutFragment(d.uri);
    return d;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // A response of the main frame's: a start held is another load's.
        if (webkit_response_policy_decision_is_main_frame_main_resource(response))
            carryOut(view, view->navigations.mainFrameResponse());
        // What the engine cannot show is not downloaded: the load fails.
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_use(decision);
        } else {
            // (the caller's load that brings it ends so: nothing of the page's ended it)
            const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            view->navigations.endsUnshown(uri ? uri : "");
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const Decision d = readDecision(view, type, action);
    carryOut(view, view->navigations.asked(d, pageShown(view), now()), DecisionAt{decision, &d, d.id});
    return TRUE;
}

// ---- The main frame's loads ----

void endSettle(View* view);
void watchHeldLoad(View* view);

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* view = static_cast<View*>(data);
    const std::string uri = shownNow(view);
    Navigations& n = view->navigations;
    switch (event) {
        case WEBKIT_LOAD_STARTED: carryOut(view, n.started(uri, now())); break;
        case WEBKIT_LOAD_REDIRECTED: carryOut(view, n.redirected(uri)); break;
        case WEBKIT_LOAD_COMMITTED: carryOut(view, n.committed(uri)); break;
        case WEBKIT_LOAD_FINISHED: carryOut(view, n.finished(uri)); break;
    }
}

// The main frame's load event `kind` at `uri` goes to the caller.
void loadEvent(View* view, int kind, const std::string& uri) {
    // The round trip under way waits in the page this one replaces, whose timers
    // will never run now: it is over.
    if (kind == TOVIMAR_WEB_COMMITTED && view->settle.underWay) endSettle(view);
    if (kind == TOVIMAR_WEB_COMMITTED) watchHeldLoad(view);
    engine().events.load(view->user, kind, uri.c_str());
}

// A move within the page shown: the address it shows now.
void reportMoveNow(View* view) {
    const std::string uri = shownNow(view);
    // The engine clears the address of a page whose process ended: no move of
    // the page's. The view keeps the address of the page it showed, which is
    // loaded again there or left without a process.
    if (uri.empty()) return;
    view->navigations.moved(uri);
    view->navigations.setShownUri(uri);
    engine().events.load(view->user, TOVIMAR_WEB_SAME_DOCUMENT, uri.c_str());
}

gboolean onMoveLater(gpointer data) {
    auto* view = static_cast<View*>(data);
    view->moveLater = 0;
    // The report takes the allowance that came back meanwhile. A load started
    // meanwhile reports where the view goes.
    view->moves.take(now(), engine().navigationsPerSecond, kAllowanceSeconds);
    if (!view->navigations.underWay()) reportMoveNow(view);
    if (std::exchange(view->settledAfterMove, false)) engine().events.settled(view->user);
    return G_SOURCE_REMOVE;
}

// The merged move goes unreported (a load the caller asks for, say, says where
// the view goes); a round trip that waited for it is told now.
void dropMoveLater(View* view) {
    if (view->moveLater) g_source_remove(view->moveLater);
    view->moveLater = 0;
    if (std::exchange(view->settledAfterMove, false)) engine().events.settled(view->user);
}

// A move within the page shown goes to the caller at once while the page's
// allowance of moves lasts: the moves past it are merged into one report, when
// the next may go, of where the page is then (a page that moves in a loop
// costs the caller the rate, and the view still ends at the page's last
// address), and counted.
void reportSameDocument(View* view) {
    gint64 wait = 0;
    const gint64 at = now();
    if (!view->moveLater && view->moves.take(at, engine().navigationsPerSecond, kAllowanceSeconds, &wait)) {
        reportMoveNow(view);
        return;
    }
    // Every merged move is told of within the second, also one merged while a
    // report waits after the last dropped line went out.
    ++view->movesMerged;
    tellDroppedLater(view, at);
    if (!view->moveLater)
        view->moveLater = g_timeout_add(static_cast<guint>(wait / 1000 + 1), onMoveLater, view);
}

// The engine got busy with a navigation, or idle again.
void onLoadingChanged(GObject*, GParamSpec*, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (webkit_web_view_is_loading(view->web))
        view->navigations.busy();
    else
        carryOut(view, view->navigations.idle(shownNow(view)));
}

// The address changed while no navigation is under way: the page moved within itself.
void onUriChanged(GObject*, GParamSpec*, gpointer data) {
    auto* view = static_cast<View*>(data);
    const std::string uri = shownNow(view);
    if (!view->navigations.underWay() && !webkit_web_view_is_loading(view->web) &&
        view->navigations.shownUri() != uri)
        reportSameDocument(view);
}

int failureReason(const GError* error) {
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED: return TOVIMAR_WEB_CANCELLED;
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return TOVIMAR_WEB_NO_FILE;
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return TOVIMAR_WEB_UNSUPPORTED;
            default: return TOVIMAR_WEB_FAILED;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR)
        return error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE ? TOVIMAR_WEB_INTERRUPTED
                                                                                          : TOVIMAR_WEB_UNSUPPORTED;
    // Transport failures come in GIO's and the resolver's own domains.
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CANCELLED: return TOVIMAR_WEB_CANCELLED;
            case G_IO_ERROR_TIMED_OUT: return TOVIMAR_WEB_TIMED_OUT;
            case G_IO_ERROR_CONNECTION_REFUSED: return TOVIMAR_WEB_REFUSED;
            case G_IO_ERROR_HOST_NOT_FOUND: return TOVIMAR_WEB_HOST_NOT_FOUND;
            case G_IO_ERROR_NOT_FOUND: return TOVIMAR_WEB_NO_FILE;
            default: return TOVIMAR_WEB_FAILED;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return TOVIMAR_WEB_HOST_NOT_FOUND;
    if (error->domain == G_TLS_ERROR) return TOVIMAR_WEB_UNTRUSTED;
    return TOVIMAR_WEB_FAILED;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* view = static_cast<View*>(data);
    // Cut short by the engine (its own cancel, or a newer navigation turning it away).
    const bool cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    // Its transfer cancelled under it by GIO (a certificate the engine refused, now and then).
    const bool transportCancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    carryOut(view, view->navigations.failed(uri ? uri : "", cancelled, failureReason(error),
                                            error->message ? error->message : "", transportCancelled));
    return TRUE;  // no error page of the engine's own: the view keeps what it showed
}

// ---- The module's own round trips to the page's process ----
//
// What a page's process sends comes in the order it sent it: once it answers
// a round trip, everything it sent before has come. Navigations asks for one
// to learn what the process did not say (a frame's way to another app's
// address, a load cut short with no newer navigation asked about), and for a
// mark ahead of each of the caller's scripts, to learn which action what the
// process asks for is of.

struct RoundTripCall {
    View* view;
    WebKitWebView* web;  // the engine view it was asked of (compared only)
    std::uint64_t id;
    bool mark;  // the mark of the caller's action `id`
};

// Asks the page's process for nothing in the module's own world: the answer
// comes as soon as the process runs it (`done` with `data`, answerCame).
void askForNothing(View* view, GAsyncReadyCallback done, gpointer data) {
    ++view->settle.out;
    webkit_web_view_evaluate_javascript(view->web, "0", -1, kOwnWorld, kScriptSource, nullptr, done, data);
}

// The answer of a script the module ran in the page (one it called as a
// function, or one it evaluated) came back: its value and error are let go,
// as nothing reads them (an error is an answer too: the process was there to
// give it). Then whether its view is still there: one freed meanwhile is
// deleted with the last answer it awaited.
bool answerCame(View* view, GObject* source, GAsyncResult* result, bool evaluated = false) {
    GError* error = nullptr;
    JSCValue* value = evaluated
                          ? webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)
                          : webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    --view->settle.out;
    if (view->web) return true;
    if (view->settle.out == 0) delete view;
    return false;
}

void onRoundTrip(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<RoundTripCall*>(data);
    View* view = call->view;
    const bool same = call->web == view->web;
    const std::uint64_t id = call->id;
    const bool mark = call->mark;
    delete call;
    if (!answerCame(view, source, result, mark)) return;
    // (An engine view that went took what it awaited with it.)
    if (!same) return;
    if (mark)
        view->navigations.actionReached(id);
    else
        carryOut(view, view->navigations.roundTripAnswered(id));
}

void startRoundTrip(View* view, std::uint64_t id, bool mark) {
    auto* call = new RoundTripCall{view, view->web, id, mark};
    // A mark answers as it runs, before the caller's script asked next.
    if (mark) return askForNothing(view, onRoundTrip, call);
    ++view->settle.out;
    // Timers the page's process queued before now run first, and what they start comes before the answer.
    static const char body[] = "await new Promise(function (r) { setTimeout(r, 0); });";
    webkit_web_view_call_async_javascript_function(view->web, body, -1, nullptr, kOwnWorld, kScriptSource, nullptr,
                                                   onRoundTrip, call);
}

// ---- A load the page's process holds for good ----
//
// A page whose process answers nothing while its load is under way (an
// outside frame awaiting in an endless loop, which the script limit cannot
// stop: each turn of it is a script of its own) holds that load for good: the
// page never shows as loaded, and nothing meets it until the app calls the
// page (whose call would end it as a page that hung). From the load's commit
// until it ends, the module asks the page's process a question four times a
// second, one at a time, in its own world; one that is not answered within
// the script limit and five seconds ends the process, as the program ends a
// page that did not answer its call, and the load fails with
// TOVIMAR_WEB_PAGE_HELD. A page merely slow to load (a picture on its way)
// answers at once, and one whose script the limit stopped answers right after
// it; the seconds past the limit are room for a busy machine, which gives the
// page's process the processor slowly (a held load is held for good: they
// cost nothing). Without a script limit nothing is watched.

constexpr guint kHeldLoadLookMilliseconds = 250;
constexpr double kHeldLoadGraceSeconds = 5;

struct HeldLoadQuestion {
    View* view;
    std::uint64_t question;
};

void onHeldLoadAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    auto* asked = static_cast<HeldLoadQuestion*>(data);
    View* view = asked->view;
    const std::uint64_t question = asked->question;
    delete asked;
    if (!answerCame(view, source, result, true)) return;
    if (question == view->heldLoad.question) view->heldLoad.askedAt = 0;
}

// The watch ends: its timer goes, and a question still out counts no more.
void endHeldLoadWatch(View* view) {
    auto& watch = view->heldLoad;
    if (watch.timer) g_source_remove(watch.timer);
    watch.timer = 0;
    watch.askedAt = 0;
    ++watch.question;
}

gboolean onHeldLoadLook(gpointer data) {
    auto* view = static_cast<View*>(data);
    auto& watch = view->heldLoad;
    const double limit = engine().scriptLimit;
    if (!view->web || !webkit_web_view_is_loading(view->web) || limit <= 0) {
        watch.timer = 0;
        endHeldLoadWatch(view);
        return G_SOURCE_REMOVE;
    }
    // A question to an engine view the view no longer has is not this one's.
    if (watch.askedAt != 0 && watch.askedOf != view->web) {
        watch.askedAt = 0;
        ++watch.question;
    }
    if (watch.askedAt == 0) {
        watch.askedOf = view->web;
        watch.askedAt = now();
        askForNothing(view, onHeldLoadAnswer, new HeldLoadQuestion{view, ++watch.question});
        return G_SOURCE_CONTINUE;
    }
    if (static_cast<double>(now() - watch.askedAt) < (limit + kHeldLoadGraceSeconds) * G_USEC_PER_SEC)
        return G_SOURCE_CONTINUE;
    watch.timer = 0;
    endHeldLoadWatch(view);
    watch.ended = true;
    webkit_web_view_terminate_web_process(view->web);
    return G_SOURCE_REMOVE;
}

// The view's load committed: it is watched until it ends. A question still
// out went to the document before (in a process the engine may have left for
// another site's): the new one is asked afresh.
void watchHeldLoad(View* view) {
    auto& watch = view->heldLoad;
    watch.askedAt = 0;
    ++watch.question;
    if (watch.timer || engine().scriptLimit <= 0) return;
    watch.timer = g_timeout_add(kHeldLoadLookMilliseconds, onHeldLoadLook, view);
}

// ---- The caller's round trip held for navigations to another app's address ----

gboolean onOtherAppsLate(gpointer data) {
    auto* view = static_cast<View*>(data);
    view->otherAppsLate = 0;
    carryOut(view, view->navigations.late(now()));
    awaitLateOtherApps(view);
    return G_SOURCE_REMOVE;
}

// While the caller's round trip is held, the oldest navigation awaited is given up at its limit.
void awaitLateOtherApps(View* view) {
    auto at = view->navigations.lateAt();
    if (!view->navigations.settleHeld() || view->otherAppsLate || !at) return;
    const gint64 left = std::max<gint64>(0, *at - now());
    view->otherAppsLate = g_timeout_add(static_cast<guint>(left / 1000 + 1), onOtherAppsLate, view);
}

// The caller's round trip held is the caller's no more (a newer one is under way, or the view goes).
void dropSettleForOtherApps(View* view) {
    view->navigations.dropSettle();
    if (view->otherAppsLate) g_source_remove(view->otherAppsLate);
    view->otherAppsLate = 0;
}

// ---- The bounds on what a page sends (tovimar_web_set_message_limits) ----

gboolean onTellDropped(gpointer data) {
    auto* view = static_cast<View*>(data);
    view->tellDropped = 0;
    std::string json = "{\"kind\":\"dropped\",\"count\":" + std::to_string(view->messagesDropped) +
                       ",\"frameDialogs\":" + std::to_string(view->frameDialogsAnswered) +
                       ",\"overBudget\":" + std::to_string(view->textsOverBudget) +
                       ",\"navigations\":" + std::to_string(view->navigationsRefused) +
                       ",\"moves\":" + std::to_string(view->movesMerged) +
                       ",\"refused\":" + std::to_string(view->requestsRefused) + "}";
    view->messagesDropped = view->frameDialogsAnswered = view->textsOverBudget = view->navigationsRefused =
        view->movesMerged = 0;
    view->requestsRefused = 0;
    engine().events.message(view->user, json.c_str());
    return G_SOURCE_REMOVE;
}

// What was dropped is told of when the second that began at `windowStart` ends.
void tellDroppedLater(View* view, gint64 windowStart) {
    if (view->tellDropped) return;
    gint64 left = std::clamp<gint64>(windowStart + G_USEC_PER_SEC - g_get_monotonic_time(), 0, G_USEC_PER_SEC);
    view->tellDropped = g_timeout_add(static_cast<guint>(left / 1000 + 1), onTellDropped, view);
}

// Whether a message of `length` bytes of `trust` from the view's page goes to
// the caller. The page script keeps to the bounds; what a page sends round it
// (its own copy of the channel, say) is held to twice the rate and to the
// longest message the script sends (each of two texts escaped at six bytes a
// character), and what is dropped is told of once the second ends. The app's
// own page and everything else (an outside frame's dialogs in it) each have a
// rate of their own: no outside frame spends what the app's page sends.
bool admitMessage(View* view, size_t length, PageTrustOfTexts trust) {
    const Engine& e = engine();
    View::MessageRate& rate = view->messageRates[trust];
    const gint64 at = now();
    if (at - rate.second >= G_USEC_PER_SEC) {
        rate.second = at;
        rate.sent = 0;
    }
    if (length <= 12 * e.textBytes + 4096 && rate.sent < 2 * e.perSecond + 2) {
        ++rate.sent;
        return true;
    }
    ++view->messagesDropped;
    tellDroppedLater(view, rate.second);
    return false;
}

// Whose texts the view's page sends now: the app's own when its main frame
// shows a file (a page of the app's, the app's own page given as text), an
// outside page's otherwise. A frame sends no text of its own but a dialog,
// which is the app's own only when a document of the app's shows it (dialogTrust).
PageTrustOfTexts trustOfTexts(View* view) {
    const char* uri = webkit_web_view_get_uri(view->web);
    return uri && g_ascii_strncasecmp(uri, "file:", 5) == 0 ? kOwnPageTexts : kOutsidePageTexts;
}

// Whether a text of `length` bytes that the caller keeps (a console line, an
// error, an alert) fits in what is left of the budget of texts of its
// `trust`, which all the views share; what does not is dropped, and the view it
// came from tells of it with the rest. The rest of the texts never reach the
// caller, so what it keeps of its pages stays within twice the budget however
// long a page goes on and however many views come and go (an ad's page in a
// new view each time, say), and no outside page spends what the app's own
// pages keep.
bool withinTextBudget(View* view, size_t length, PageTrustOfTexts trust) {
    Engine& e = engine();
    size_t& kept = e.textsKept[trust];
    if (length <= e.textBudget - std::min(kept, e.textBudget)) {
        kept += length;
        return true;
    }
    ++view->textsOverBudget;
    tellDroppedLater(view, now());
    return false;
}

// Whose texts a dialog of the view's page is: the app's own only when the
// page is (trustOfTexts) and the page guard said just before that a document of
// the app's shows it, each word for one dialog; any other (an outside frame's
// in the app's page, one the word did not come for) is an outside page's, so
// no frame spends what the app's own pages keep.
PageTrustOfTexts dialogTrust(View* view) {
    const bool said = std::exchange(view->ownDialogComing, false);
    return said ? trustOfTexts(view) : kOutsidePageTexts;
}

// `text` cut at the page's text bound, at the start of a character.
std::string boundedText(const char* text, bool* cut) {
    std::string out = text ? text : "";
    *cut = platform::ui::cutAtCharacter(out, engine().textBytes);
    return out;
}

// The page script new views run: its function called with the bounds.
void makePageScript(Engine& e) {
    if (e.pageScript) webkit_user_script_unref(e.pageScript);
    e.pageScript = nullptr;
    if (e.pageScriptSource.empty()) return;
    char rate[G_ASCII_DTOSTR_BUF_SIZE];
    std::string script = e.pageScriptSource + "({bytes: " + std::to_string(e.textBytes) +
                         ", perSecond: " + g_ascii_dtostr(rate, sizeof rate, e.perSecond) + "});";
    // The main frame's documents only: a frame (an outside page inside the app's) gets none of it.
    e.pageScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
}

// ---- end of the bounds ----

// The X server went (its connection closed): GDK's own handler would end the
// program at once, before anything is cleaned up. Xlib ends the program if
// this returns.
int onDisplayLost(Display*) {
    if (engine().displayLost) engine().displayLost();
    ::_exit(1);
}

// Every message of GLib and the libraries on it goes through here. GLib ends
// the program once an error's message is written; the caller hears of the
// error first, and ends the program itself when a signal is ending it (the
// engine takes a page process that the same Ctrl-C ended as it started for a
// crash), as the signal ends it.
GLogWriterOutput writeLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) && engine().fatalError) engine().fatalError();
    return g_log_writer_default(level, fields, count, nullptr);
}

// What the main frame's document sent, through the page guard: no frame has
// the function that sends it, so no frame speaks for the page.
void pageMessage(View* view, const char* json, gsize length) {
    const PageTrustOfTexts trust = trustOfTexts(view);
    if (admitMessage(view, length, trust) &&
        (!platform::ui::isKeptPageText(std::string_view(json, length)) || withinTextBudget(view, length, trust)))
        engine().events.message(view->user, json);
}

// A frame of the page ran a script past the script limit: the page guard took
// it out of the page, with what else it had queued.
void frameTakenOut(View* view, const char* uri, gsize) { engine().events.frameTakenOut(view->user, uri); }

// A document of the app's shows a dialog now (dialogTrust), or its dialog is
// over: what the word was for came or never will (the engine showed none).
void ownDialogComes(View* view, const char*, gsize) { view->ownDialogComing = true; }
void ownDialogOver(View* view, const char*, gsize) { view->ownDialogComing = false; }

// The page guard answered this many dialogs of the page's frames in the
// page's process, past their rate (no round trip here): said with the rest
// of what the page lost within the second.
void frameDialogsAnswered(View* view, const char* count, gsize) {
    const guint64 n = g_ascii_strtoull(count, nullptr, 10);
    if (n == 0) return;
    view->frameDialogsAnswered += static_cast<unsigned long>(n);
    tellDroppedLater(view, now());
}

// A frame of the page shows an outside document (until the main frame's next commit).
void outsideFrame(View* view, const char*, gsize) { view->navigations.outsideFrameShown(); }

// The main frame went to a page of another group (below, beside the engine views it moves between).
void otherGroupDocument(View* view, const char* uri, gsize);

// The view's page came into process `pid`: watched against the limit of the
// view's context from now on (the engine's own monitor waits for the page).
void pageProcess(View* view, const char* text, gsize) {
    constexpr std::size_t kProcessesKept = 4;
    const int pid = std::atoi(text);
    if (pid <= 1) return;
    auto& kept = view->pageProcesses;
    if (std::find(kept.begin(), kept.end(), pid) == kept.end()) kept.push_back(pid);
    if (kept.size() > kProcessesKept) kept.erase(kept.begin());
    WebKitWebContext* context = webkit_web_view_get_context(view->web);
    engine().memoryWatch.watch(pid, GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(context), kMemoryLimitKey)));
}

// Whether the memory watch ended the view's page's process past its limit.
bool endedPastMemoryLimit(View* view) {
    const auto& kept = view->pageProcesses;
    return std::any_of(kept.begin(), kept.end(), [](int pid) { return engine().memoryWatch.endedPastLimit(pid); });
}

// The page guard's messages to the view (PageGuard.c), each carrying one
// string: each goes to its handler with that string; one that carries none
// is dropped. Any other message is the engine's.
gboolean onGuardMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    static constexpr struct {
        const char* name;
        void (*handle)(View*, const char* text, gsize length);
    } kGuardMessages[] = {
        {kPageMessage, pageMessage},
        {kOtherGroupDocument, otherGroupDocument},
        {kFrameTakenOut, frameTakenOut},
        {kOwnDialogComes, ownDialogComes},
        {kOwnDialogOver, ownDialogOver},
        {kFrameDialogsAnswered, frameDialogsAnswered},
        {kOutsideFrame, outsideFrame},
        {kPageProcess, pageProcess},
    };
    const char* name = webkit_user_message_get_name(message);
    for (const auto& m : kGuardMessages) {
        if (g_strcmp0(name, m.name) != 0) continue;
        GVariant* text = webkit_user_message_get_parameters(message);
        if (text && g_variant_is_of_type(text, G_VARIANT_TYPE_STRING)) {
            gsize length = 0;
            const char* string = g_variant_get_string(text, &length);
            m.handle(static_cast<View*>(data), string, length);
        }
        return TRUE;
    }
    return FALSE;
}

// Alerts, confirmations and prompts of a page: told to the caller as console
// lines and answered at once (OK, no, nothing), so that no page waits for a user.
gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* view = static_cast<View*>(data);
    const char* kinds[] = {"alert", "confirm", "prompt", "leave"};
    int type = webkit_script_dialog_get_dialog_type(dialog);
    bool cut = false;
    std::string message = boundedText(webkit_script_dialog_get_message(dialog), &cut);
    std::string json = std::string("{\"kind\":\"dialog\",\"dialog\":\"") + kinds[type < 4 ? type : 0] +
                       "\",\"text\":\"" + jsonEscaped(message.c_str()) + "\"" + (cut ? ",\"cut\":[\"text\"]" : "") +
                       "}";
    const PageTrustOfTexts trust = dialogTrust(view);
    if (admitMessage(view, 0, trust) && withinTextBudget(view, json.size(), trust))
        engine().events.message(view->user, json.c_str());
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM);
    return TRUE;
}

// ---- Refused requests: each said while the view's allowance of lines lasts ----
//
// A page can repeat what the module refuses (a print, a file chooser, a
// download, a second new window...) as often as it likes: a line of the
// caller's record for each would grow it without end (a `window.print()` loop
// makes a thousand a second). Each refusal is said in a line of its own while
// the view's allowance lasts (one line a second, ten at once at most, coming
// back at that rate, as a page's navigations); those past it are counted and
// told in the view's dropped message within the second.
constexpr double kRefusalLinesPerSecond = 1;

// Whether the refusal may be said in a line of its own; when not, it is counted.
bool refusalSaid(View* view) {
    const gint64 at = now();
    if (view->refusalLines.take(at, kRefusalLinesPerSecond, kAllowanceSeconds)) return true;
    ++view->requestsRefused;
    tellDroppedLater(view, at);
    return false;
}

// ---- Downloads: a page saves nothing ----
//
// WebKitGTK turns a navigation into a download when a link with a `download`
// attribute is followed (the caller allowed the navigation: a `data:` or
// `blob:` address, a file of the page's own site), and, with no handler, saves
// it in the user's download folder or home under the name the page chose. A
// device's web view saves nothing of itself, and nothing a page or frame does
// may write outside the app's sandbox: every download any context starts is
// cancelled as it starts, before it has a destination, and the view it came
// from is told.

// A download that reached its destination's choice (it never should): none is chosen, and it ends.
gboolean onDecideDestination(WebKitDownload* download, gchar*, gpointer) {
    webkit_download_cancel(download);
    return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
    webkit_download_cancel(download);
    WebKitWebView* web = webkit_download_get_web_view(download);
    auto* view = web ? static_cast<View*>(g_object_get_data(G_OBJECT(web), kViewKey)) : nullptr;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!view) return;
    // The caller's load that became the download ends so: nothing of the page's ended it.
    view->navigations.endsUnshown(uri ? uri : "");
    if (refusalSaid(view)) engine().events.download(view->user, uri ? uri : "");
}

// ---- What the engine would do of itself: every default decided ----
//
// Left alone, the engine answers some of a page's requests itself, with the
// desktop's own windows: GTK's print dialog, which waits in a main loop of its
// own inside the program's call into the engine (a page's or a frame's
// `window.print()` would stop the app for good), a file or colour chooser, a
// menu, the whole screen, a desktop notification. A device's web view shows
// none of them. Every one is answered here, and each signal of the engine's
// types is either handled or named harmless, with the reason, in
// kHarmlessSignals below (tovimar_web_engine_defaults lists them all).

// A page or a frame in it asked for something the engine would show a window
// for, or for a permission: refused, and the caller told (`what` says what
// and that nothing shows) while the view's allowance of lines lasts.
void tellRefused(gpointer data, const char* what) {
    auto* view = static_cast<View*>(data);
    if (refusalSaid(view)) engine().events.refused(view->user, what);
}

// A navigation of the app's own page refused past its allowance (counted
// with the page's others): the caller is told which (its address) while the
// view's allowance of lines lasts.
void tellNavigationRefused(View* view, const std::string& uri) {
    if (view->refusalLines.take(now(), kRefusalLinesPerSecond, kAllowanceSeconds))
        engine().events.navigationRefused(view->user, uri.c_str());
}

// No page opens windows of its own, asks for device permissions or logs in
// through the engine.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    webkit_permission_request_deny(request);
    tellRefused(data, "a permission (a page gets none)");
    return TRUE;
}
// What a page's script asks of a permission's state: refused, as every request for one.
gboolean onQueryPermissionState(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer data) {
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    tellRefused(data, "a permission's state (denied, as every permission)");
    return TRUE;
}
gboolean onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_cancel(request);
    return TRUE;
}
gboolean onPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
    tellRefused(data, "print (a page prints nothing)");
    return TRUE;
}
gboolean onFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
    webkit_file_chooser_request_cancel(request);
    tellRefused(data, "a file chooser (a page picks no file)");
    return TRUE;
}
gboolean onColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer data) {
    webkit_color_chooser_request_cancel(request);
    tellRefused(data, "a colour chooser (a page opens no picker)");
    return TRUE;
}
gboolean onOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle*, gpointer data) {
    webkit_option_menu_close(menu);
    tellRefused(data, "an option menu (a page opens no menu)");
    return TRUE;
}
gboolean onEnterFullScreen(WebKitWebView*, gpointer data) {
    tellRefused(data, "full screen (a page takes no more than its view)");
    return TRUE;
}
// Leaving full screen, where no page ever is: nothing to do.
gboolean onLeaveFullScreen(WebKitWebView*, gpointer) { return TRUE; }
gboolean onNotification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
    webkit_notification_close(notification);
    tellRefused(data, "a notification (a page shows none)");
    return TRUE;
}
// The engine's own menu comes only with a pointer's right button or the menu
// key, which nobody presses on a view off the screen: none is shown.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

// The page's process ended: the program ended it (tovimar_web_end_page), it
// crashed or was killed, or the engine or the memory watch ended it past its
// memory limit.
void onWebProcessTerminated(WebKitWebView* web, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* view = static_cast<View*>(data);
    // (The memory watch ends a process past its limit as a signal would: the engine takes it for a crash.)
    if (reason == WEBKIT_WEB_PROCESS_CRASHED && endedPastMemoryLimit(view))
        reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    view->pageProcesses.clear();
    // A load of the process to come is watched afresh.
    endHeldLoadWatch(view);
    const bool held = std::exchange(view->heldLoad.ended, false);
    if (view->closing && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    carryOut(view, view->navigations.processEnded());
    const char* uri = webkit_web_view_get_uri(web);
    if (held && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        engine().events.failed(view->user, uri ? uri : "", TOVIMAR_WEB_PAGE_HELD,
                               "the page's process answered nothing while its load was under way, and was ended");
        return;
    }
    switch (reason) {
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            engine().events.failed(view->user, uri ? uri : "", TOVIMAR_WEB_PROCESS_ENDED, "the page's process was ended");
            break;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            engine().events.failed(view->user, uri ? uri : "", TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY,
                                   "the page's process went past its memory limit and was ended");
            break;
        default:
            engine().events.failed(view->user, uri ? uri : "", TOVIMAR_WEB_PROCESS_CRASHED,
                                   "the page's process ended by itself (it crashed or was killed)");
            break;
    }
}

bool anyProxy(const Proxies& setup) { return !setup.all.empty() || !setup.http.empty() || !setup.https.empty(); }

// The hosts reached without a proxy (`none`, comma-separated), for a list that ends with null.
struct DirectHosts {
    std::vector<std::string> hosts;
    std::vector<const char*> list;
    explicit DirectHosts(const Proxies& setup) {
        gchar** parts = g_strsplit(setup.none.c_str(), ",", -1);
        for (gchar** p = parts; *p; ++p) {
            std::string host = g_strstrip(*p);
            if (!host.empty()) hosts.push_back(host);
        }
        g_strfreev(parts);
        for (const auto& h : hosts) list.push_back(h.c_str());
        list.push_back(nullptr);
    }
};

void applyProxies(WebKitWebsiteDataManager* data, const Proxies& setup) {
    if (!anyProxy(setup)) {
        // As the program's own requests: straight to the host, whatever the desktop says.
        webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
        return;
    }
    DirectHosts direct(setup);
    WebKitNetworkProxySettings* proxies =
        webkit_network_proxy_settings_new(setup.all.empty() ? nullptr : setup.all.c_str(), direct.list.data());
    if (!setup.http.empty()) webkit_network_proxy_settings_add_proxy_for_scheme(proxies, "http", setup.http.c_str());
    if (!setup.https.empty()) webkit_network_proxy_settings_add_proxy_for_scheme(proxies, "https", setup.https.c_str());
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxies);
    webkit_network_proxy_settings_free(proxies);
}

// ---- The check of a server's certificate that a load's failure waits for ----
//
// Navigations decides which failure waits for a check (a load of an https
// address whose transfer was cancelled under it: the engine reports so, now
// and then, a certificate it refused) and what waits with it. The module asks
// the server for its certificate itself, through the engine's proxies, and
// tells Navigations what it found: a certificate nobody vouches for, or
// anything else.

// Seconds each step of the check (connecting, the handshake) may take.
constexpr guint kTrustCheckTimeout = 10;

struct TrustCheck {
    View* view;  // null once the check counts no more
    GCancellable* cancellable = g_cancellable_new();
    ~TrustCheck() { g_object_unref(cancellable); }
};

void onTrustChecked(GObject* source, GAsyncResult* result, gpointer data) {
    auto* check = static_cast<TrustCheck*>(data);
    GError* error = nullptr;
    GSocketConnection* connection = g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, &error);
    if (connection) g_object_unref(connection);
    if (View* view = check->view) {
        view->load.trustCheck = nullptr;
        const bool untrusted = g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE);
        carryOut(view, view->navigations.trustChecked(untrusted, untrusted ? error->message : ""));
    }
    if (error) g_error_free(error);
    delete check;
}

// Asks the server of the load at `uri` for its certificate.
void startTrustCheck(View* view, const std::string& uri) {
    cancelTrustCheck(view);
    auto* check = new TrustCheck{view};
    view->load.trustCheck = check;
    GSocketClient* client = g_socket_client_new();
    g_socket_client_set_tls(client, TRUE);
    g_socket_client_set_timeout(client, kTrustCheckTimeout);
    const Proxies& setup = engine().proxies;
    if (anyProxy(setup)) {
        DirectHosts direct(setup);
        GProxyResolver* resolver = g_simple_proxy_resolver_new(setup.all.empty() ? nullptr : setup.all.c_str(),
                                                               const_cast<gchar**>(direct.list.data()));
        if (!setup.https.empty())
            g_simple_proxy_resolver_set_uri_proxy(G_SIMPLE_PROXY_RESOLVER(resolver), "https", setup.https.c_str());
        g_socket_client_set_proxy_resolver(client, resolver);
        g_object_unref(resolver);
    } else {
        g_socket_client_set_enable_proxy(client, FALSE);
    }
    g_socket_client_connect_to_uri_async(client, uri.c_str(), 443, check->cancellable, onTrustChecked, check);
    g_object_unref(client);
}

// The check under way answers nobody (something newer came, or the view goes).
void cancelTrustCheck(View* view) {
    TrustCheck* check = std::exchange(view->load.trustCheck, nullptr);
    if (!check) return;
    check->view = nullptr;
    g_cancellable_cancel(check->cancellable);
}

// Each new page process's guard starts with the app's folders of the moment,
// the storage group of its context's pages (`data`, its name), the script
// limit and the message rate (the rate of the page's frames' dialogs).
void onInitializeExtensions(WebKitWebContext* context, gpointer data) {
    GVariant* folders = engine().appFolders;
    const gchar* none[] = {nullptr};
    if (!folders) folders = g_variant_new("(ssss^as)", "", "", "", "", none);
    GVariant* start = g_variant_ref_sink(g_variant_new("(@(ssssas)sdd)", folders,
                                                       static_cast<const char*>(data),
                                                       engine().scriptLimit, engine().perSecond));
    webkit_web_context_set_web_extensions_initialization_user_data(context, start);
    g_variant_unref(start);
}

struct Evaluation {
    bool done = false;
    bool abandoned = false;
    int status = TOVIMAR_WEB_SCRIPT_OK;
    char* text = nullptr;
};

// An engine error message without the script's address and position in front
// ("file:///.../index.html:1:7: ReferenceError: ..." or "undefined:1: ...").
std::string withoutPosition(const char* message) {
    std::string text = message ? message : "";
    std::size_t colon = text.find(':');
    // The address runs to the last ":<line>[:<column>]: " before the first blank.
    std::size_t blank = text.find(' ');
    if (colon == std::string::npos || blank == std::string::npos || blank < 2 || text[blank - 1] != ':') return text;
    std::size_t i = blank - 1;  // the colon that ends the position
    std::size_t digits = 0;
    while (i > 0 && (g_ascii_isdigit(text[i - 1]) || text[i - 1] == ':')) {
        --i;
        if (g_ascii_isdigit(text[i])) ++digits;
    }
    if (digits == 0) return text;
    return text.substr(blank + 1);
}

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
    auto* evaluation = static_cast<Evaluation*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (evaluation->abandoned) {
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        delete evaluation;
        return;
    }
    if (error && g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
        // The script ran; its value (a page element, say) has no form outside the page.
        evaluation->text = g_strdup("");
        g_error_free(error);
    } else if (error) {
        // What the script limit stopped ends with an exception without any
        // message; every other comes at least with its position in front.
        evaluation->status = error->message && *error->message ? TOVIMAR_WEB_SCRIPT_ERROR : TOVIMAR_WEB_SCRIPT_STOPPED;
        evaluation->text = g_strdup(withoutPosition(error->message).c_str());
        g_error_free(error);
    } else {
        evaluation->text = jsc_value_is_undefined(value) || jsc_value_is_null(value) ? g_strdup("")
                                                                                     : jsc_value_to_string(value);
        g_object_unref(value);
    }
    evaluation->done = true;
}

gboolean markFired(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Runs the engine's events until `done` holds or `timeout` seconds passed.
template <class Done>
bool iterateUntil(Done done, double timeout) {
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout * 1e6);
    while (!done()) {
        gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) return false;
        bool fired = false;
        guint timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>((left + 999) / 1000), markFired,
                                         &fired, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        if (!fired) g_source_remove(timer);
    }
    return true;
}

void onSettled(GObject* source, GAsyncResult* result, gpointer data);

// A round trip under way: its view, and which of the view's round trips it is.
struct SettleCall {
    View* view;
    unsigned generation;
};

void startSettle(View* view) {
    dropSettleForOtherApps(view);
    view->settle.underWay = true;
    view->settle.again = false;
    ++view->settle.out;
    // Timers the page set before now run first (a location change the page
    // asked for is one), so what they start reaches the caller before this.
    static const char body[] = "await new Promise(function (r) { setTimeout(r, 0); });";
    webkit_web_view_call_async_javascript_function(view->web, body, -1, nullptr, nullptr, kScriptSource, nullptr,
                                                   onSettled, new SettleCall{view, view->settle.generation});
}

// The round trip under way ends now; its answer, if it ever comes, counts no more.
void endSettle(View* view) {
    ++view->settle.generation;
    view->settle.underWay = false;
    view->settle.again = false;
    engine().events.settled(view->user);
}

void onSettled(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<SettleCall*>(data);
    View* view = call->view;
    bool current = call->generation == view->settle.generation;
    delete call;
    if (!answerCame(view, source, result)) return;
    if (!current) return;
    if (view->settle.again) {
        startSettle(view);
        return;
    }
    view->settle.underWay = false;
    // What the page started before it came back goes first: its navigations
    // to another app's address, whose frame is still to be known,
    if (view->navigations.holdSettle()) {
        awaitLateOtherApps(view);
        return;
    }
    // and its last move, merged and not yet reported.
    if (view->moveLater) {
        view->settledAfterMove = true;
        return;
    }
    engine().events.settled(view->user);
}

struct Snapshot {
    bool done = false;
    bool abandoned = false;
    cairo_surface_t* surface = nullptr;
};

void onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
    auto* snapshot = static_cast<Snapshot*>(data);
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    if (snapshot->abandoned) {
        if (surface) cairo_surface_destroy(surface);
        delete snapshot;
        return;
    }
    snapshot->surface = surface;
    snapshot->done = true;
}

// ---- Web storage groups: a page runs with its own group's storage only ----

// The storage group of a page at the file address `uri`; nothing for an
// address that is not a file's.
std::optional<std::string> groupOfFile(const std::string& uri) {
    Engine& e = engine();
    gchar* file = file_of(uri.c_str());
    if (!file) return std::nullopt;
    gchar* group = storage_group(file, e.bundle.c_str(), e.home.c_str(), e.documents.c_str());
    std::string name = group;
    g_free(group);
    g_free(file);
    return name;
}

// The group whose engine view shows a load the caller asks for: a file's own;
// the app's for a web address (a site keeps one storage whichever view shows
// it); nothing for anything else (a blank page, text without a file address),
// which shows where the view is.
std::optional<std::string> groupOfLoad(const char* uri) {
    if (!uri) return std::nullopt;
    if (auto group = groupOfFile(uri)) return group;
    if (g_ascii_strncasecmp(uri, "http:", 5) == 0 || g_ascii_strncasecmp(uri, "https:", 6) == 0) return kAppGroup;
    return std::nullopt;
}

void registerLocalSchemes(WebKitWebContext* context, const std::vector<std::string>& schemes) {
    // A local scheme: a document may navigate to it only when it may load local
    // files, which only documents of files may (WebKit's own check, made where
    // the navigation starts, whichever frame it starts in).
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const auto& scheme : schemes) webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

// Seconds between the engine's measures of a page process's memory, which it
// takes in the page's process between the page's tasks: a page that keeps
// that process busy puts them off, so they only say when to free memory near
// the limit; the memory watch (PageMemoryWatch.h), which waits for no page,
// ends a process past the limit.
constexpr double kMemoryPollSeconds = 0.2;

// What a page process may take: the limit (whole MiB, as the engine counts),
// past which the engine first frees what it can and ends the process when it
// is still past it. It starts freeing near the limit (80 % and 90 %): at its
// own fractions (a third and a half) a page process of three apps at once on
// a busy machine freed its memory again and again as it started, and the
// app's first call to it waited past the script limit.
WebKitMemoryPressureSettings* pageMemorySettings(size_t bytes) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    const size_t mib = std::max<size_t>(1, bytes / (1024 * 1024));
    webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(std::min<size_t>(mib, G_MAXUINT)));
    // (Each below the one after it when set: the strict one first.)
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.9);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.8);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1);
    webkit_memory_pressure_settings_set_poll_interval(settings, kMemoryPollSeconds);
    return settings;
}

WebKitWebContext* makeContext(StorageGroup& group) {
    Engine& e = engine();
    // Nothing is kept between runs (the data is ephemeral); each context's folders apart.
    const std::size_t index = e.contextsMade++;
    std::string suffix;
    if (index != 0) suffix.append("-").append(std::to_string(index));
    std::string data = e.dataFolder + "/data" + suffix;
    std::string cache = e.dataFolder + "/cache" + suffix;
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), "is-ephemeral", TRUE, nullptr);
    applyProxies(manager, e.proxies);
    WebKitMemoryPressureSettings* memory = e.pageMemoryLimit ? pageMemorySettings(e.pageMemoryLimit) : nullptr;
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                    memory ? "memory-pressure-settings" : nullptr, memory, nullptr));
    if (memory) webkit_memory_pressure_settings_free(memory);
    g_object_set_data(G_OBJECT(context), kMemoryLimitKey, GSIZE_TO_POINTER(e.pageMemoryLimit));
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
    if (!e.guardFolder.empty()) {
        // The group's name, which the context keeps (it may outlive the group's entry: a retired context).
        g_signal_connect_data(context, "initialize-web-extensions", G_CALLBACK(onInitializeExtensions),
                              g_strdup(group.name.c_str()), [](gpointer name, GClosure*) { g_free(name); },
                              GConnectFlags(0));
        webkit_web_context_set_web_extensions_directory(context, e.guardFolder.c_str());
    }
    registerLocalSchemes(context, e.localSchemes);
    return context;
}

// Every context of the engine: the groups' and those made with an earlier memory limit.
std::vector<WebKitWebContext*> allContexts() {
    Engine& e = engine();
    std::vector<WebKitWebContext*> out = e.retiredContexts;
    for (const auto& [name, group] : e.groups) out.push_back(group->context);
    return out;
}

StorageGroup& storageGroup(const std::string& name) {
    Engine& e = engine();
    auto& group = e.groups[name];
    if (!group) {
        group = std::make_unique<StorageGroup>();
        group->name = name;
        group->context = makeContext(*group);
    }
    return *group;
}

// A new engine view for `view`, of `context`, in an off-screen window of the view's size.
void makeEngineView(View* view, WebKitWebContext* context) {
    view->web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                             view->content, "settings", view->settings, nullptr));
    g_object_set_data(G_OBJECT(view->web), kViewKey, view);
    g_signal_connect(view->web, "decide-policy", G_CALLBACK(onDecidePolicy), view);
    g_signal_connect(view->web, "load-changed", G_CALLBACK(onLoadChanged), view);
    g_signal_connect(view->web, "load-failed", G_CALLBACK(onLoadFailed), view);
    g_signal_connect(view->web, "script-dialog", G_CALLBACK(onScriptDialog), view);
    g_signal_connect(view->web, "create", G_CALLBACK(onCreate), view);
    g_signal_connect(view->web, "permission-request", G_CALLBACK(onPermission), view);
    g_signal_connect(view->web, "query-permission-state", G_CALLBACK(onQueryPermissionState), view);
    g_signal_connect(view->web, "authenticate", G_CALLBACK(onAuthenticate), view);
    g_signal_connect(view->web, "print", G_CALLBACK(onPrint), view);
    g_signal_connect(view->web, "run-file-chooser", G_CALLBACK(onFileChooser), view);
    g_signal_connect(view->web, "run-color-chooser", G_CALLBACK(onColorChooser), view);
    g_signal_connect(view->web, "show-option-menu", G_CALLBACK(onOptionMenu), view);
    g_signal_connect(view->web, "enter-fullscreen", G_CALLBACK(onEnterFullScreen), view);
    g_signal_connect(view->web, "leave-fullscreen", G_CALLBACK(onLeaveFullScreen), view);
    g_signal_connect(view->web, "show-notification", G_CALLBACK(onNotification), view);
    g_signal_connect(view->web, "context-menu", G_CALLBACK(onContextMenu), view);
    g_signal_connect(view->web, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), view);
    g_signal_connect(view->web, "user-message-received", G_CALLBACK(onGuardMessage), view);
    g_signal_connect(view->web, "notify::is-loading", G_CALLBACK(onLoadingChanged), view);
    g_signal_connect(view->web, "notify::uri", G_CALLBACK(onUriChanged), view);

    view->window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->web));
    gtk_widget_set_size_request(GTK_WIDGET(view->web), view->width, view->height);
    gtk_window_resize(GTK_WINDOW(view->window), view->width, view->height);
    gtk_widget_show_all(view->window);
}

// The engine view in `window` goes, and its page's process ends first: the
// engine would only ask the process to close the page, which one busy with
// the page's scripts (or too slow on a loaded machine) does when it gets round
// to it, its page running on meanwhile. (Its end is not reported: the view's
// handlers are gone.)
gboolean endEngineView(gpointer window) {
    if (GtkWidget* web = gtk_bin_get_child(GTK_BIN(window)); web && WEBKIT_IS_WEB_VIEW(web))
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(web));
    gtk_widget_destroy(static_cast<GtkWidget*>(window));
    return G_SOURCE_REMOVE;
}

// `view` goes on in a new engine view of group `name`; the old one, silent and
// stopped, goes on the next turn (this may run in one of its own signals, which
// the engine's code goes on with after it), and with it its page and what it
// kept: its history and its pages' session storage. (The next turn at the
// engine's own priority: a page that keeps the engine busy cannot put it off.)
void replaceEngineView(View* view, const std::string& name) {
    WebKitWebContext* context = storageGroup(name).context;
    g_signal_handlers_disconnect_by_data(view->web, view);
    g_object_set_data(G_OBJECT(view->web), kViewKey, nullptr);
    webkit_web_view_stop_loading(view->web);
    g_idle_add_full(G_PRIORITY_DEFAULT, endEngineView, view->window, nullptr);
    // The round trip under way waited in a page that goes, and so did a move of it.
    if (view->settle.underWay) endSettle(view);
    dropMoveLater(view);
    view->group = name;
    makeEngineView(view, context);
}

// ---- The caller's loads ----

void tellGuardOfFrames(View* view);

// Loads `uri` in the view's engine view (its page guard told what its page
// goes without), with the extra request headers `headers` ("Name: value"
// lines; null or empty: none).
void loadRequestIn(View* view, const char* uri, const char* headers) {
    WebKitURIRequest* request = webkit_uri_request_new(uri);
    if (headers && *headers) {
        if (SoupMessageHeaders* fields = webkit_uri_request_get_http_headers(request)) {
            gchar** lines = g_strsplit(headers, "\n", -1);
            for (gchar** line = lines; *line; ++line) {
                char* colon = std::strchr(*line, ':');
                if (!colon || colon == *line) continue;
                *colon = '\0';
                soup_message_headers_append(fields, g_strstrip(*line), g_strstrip(colon + 1));
            }
            g_strfreev(lines);
        }
    }
    webkit_web_view_load_request(view->web, request);
    g_object_unref(request);
    tellGuardOfFrames(view);
}

// Loads `data` in the view's engine view as a page of `mimeType` in
// `encoding` at `baseUri` (its page guard told).
void loadBytesIn(View* view, const char* data, size_t length, const char* mimeType, const char* encoding,
                 const char* baseUri) {
    if (length == 0) {
        // The engine takes no empty bytes: an empty page is empty HTML.
        webkit_web_view_load_html(view->web, "", baseUri ? baseUri : "about:blank");
        tellGuardOfFrames(view);
        return;
    }
    GBytes* bytes = g_bytes_new(data, length);
    webkit_web_view_load_bytes(view->web, bytes, mimeType && *mimeType ? mimeType : "text/html",
                               encoding && *encoding ? encoding : "UTF-8", baseUri ? baseUri : "about:blank");
    g_bytes_unref(bytes);
    tellGuardOfFrames(view);
}

// The caller's load that a navigation of the page would end goes on in a new
// engine view of the same group, where the page is not, with its decision
// taken already and, when it had `started`, its start told (the page and
// everything it started go with the old engine view; so do its history and
// its session storage).
void goOnWithoutThePage(View* view, bool, const Navigation& navigation) {
    const Navigation::Request& request = navigation.request;
    if (!request.bytes && request.uri.empty()) return;
    // (Navigations holds what goes on, and the new engine view starts it, its start told or to be told.)
    replaceEngineView(view, view->group);
    if (request.bytes)
        loadBytesIn(view, request.data.data(), request.data.size(), request.mimeType.c_str(),
                    request.encoding.c_str(), request.uri.c_str());
    else
        loadRequestIn(view, request.uri.c_str(), request.headers.c_str());
}

// ---- A page loaded again after it hung: without its outside frames, then without its scripts ----
//
// A page whose process was ended because it did not answer is loaded again
// (tovimar_web_load_again_next). An outside frame in it (an advertiser's,
// say) that kept the page's process busy for good would come back with it
// and do so again: the page loaded again goes without its outside frames. One
// that hangs once more is its own doing, and is loaded again without its own
// scripts: its text and links stay, what the program evaluates still runs.

// The world of the script that keeps outside frames out: the page's scripts cannot reach it.
constexpr const char* kFramesWorld = "tovimar-frames";

// Run in every document of every frame from its start: it takes out every
// frame (iframe, frame, object, embed) whose address is not one of the app's
// files (or a blank page) as it is put in the document, or given such an
// address later, before the engine has fetched anything for it. A frame it
// cannot see (inside a shadow root) the page guard takes out as the engine
// knows it, before any script of its document runs (tellGuardOfFrames).
constexpr const char* kNoOutsideFrames = R"JS((function () {
  var kinds = {IFRAME: 'src', FRAME: 'src', OBJECT: 'data', EMBED: 'src'};
  function outside(element) {
    var attribute = kinds[element.nodeName];
    var address = attribute && element.getAttribute(attribute);
    if (!address) return false;
    try {
      var url = new URL(address, document.baseURI);
      return url.protocol !== 'file:' && url.href !== 'about:blank';
    } catch (e) {
      return true;
    }
  }
  function sweep(node) {
    if (node.nodeType !== 1) return;
    if (outside(node)) { node.remove(); return; }
    var inside = node.querySelectorAll('iframe, frame, object, embed');
    for (var i = 0; i < inside.length; ++i) if (outside(inside[i])) inside[i].remove();
  }
  new MutationObserver(function (records) {
    records.forEach(function (record) {
      if (record.type === 'attributes') sweep(record.target);
      else record.addedNodes.forEach(sweep);
    });
  }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ['src', 'data']});
})();)JS";

WebKitUserScript* noOutsideFramesScript() {
    static WebKitUserScript* script =
        webkit_user_script_new_for_world(kNoOutsideFrames, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFramesWorld, nullptr, nullptr);
    return script;
}

// The page guard of the view's page process hears whether its page goes
// without its outside frames (after a load's call, which starts a process
// when none runs: the word reaches the page before its documents do).
void tellGuardOfFrames(View* view) {
    const bool without = view->load.withoutNow & TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES;
    webkit_web_view_send_message_to_page(view->web,
                                         webkit_user_message_new("without-outside-frames", g_variant_new_boolean(without)),
                                         nullptr, nullptr, nullptr);
}

// The view's pages go without what `without` names from their next document on.
void restrictPages(View* view, int without) {
    const int was = std::exchange(view->load.withoutNow, without);
    const bool frames = without & TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES;
    if (frames != static_cast<bool>(was & TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES)) {
        if (frames)
            webkit_user_content_manager_add_script(view->content, noOutsideFramesScript());
        else
            webkit_user_content_manager_remove_script(view->content, noOutsideFramesScript());
    }
    webkit_settings_set_enable_javascript_markup(view->settings, !(without & TOVIMAR_WEB_WITHOUT_PAGE_SCRIPTS));
}

// A load the caller asks for, of `uri` (null: not known), as `request`: the
// page loaded again goes without what it was told; any other ends that (the
// caller's own load, a reload, a step in the history). What the page started
// before is no longer followed.
bool startCallerLoad(View* view, const char* uri, Navigation::Request request,
                     const char* postsTo = nullptr) {
    carryOut(view, view->navigations.appLoads(uri ? std::optional(engineUri(uri)) : std::nullopt, std::move(request),
                                              postsTo ? std::optional(engineUri(postsTo)) : std::nullopt));
    dropMoveLater(view);
    const bool again = std::exchange(view->load.againNext, false);
    restrictPages(view, again ? view->load.without : 0);
    return again;
}

// ---- end of the page loaded again ----

// A load the caller asks for shows in an engine view of its page's group (a
// page loaded again where it was).
void showLoadInItsGroup(View* view, const char* uri, Navigation::Request request, const char* postsTo = nullptr) {
    if (startCallerLoad(view, uri, std::move(request), postsTo)) return;
    auto group = groupOfLoad(uri);
    if (!group || *group == view->group) return;
    bool cut = view->navigations.underWay();
    std::string left = shownNow(view);
    replaceEngineView(view, *group);
    carryOut(view, view->navigations.engineViewReplaced());
    // The page the view loads first is laid out at the view's size.
    iterateUntil([view] { return hasViewSize(view); }, kResizeTimeout);
    // A load under way there ends as a newer load ends it.
    if (cut) {
        engine().events.failed(view->user, left.c_str(), TOVIMAR_WEB_CANCELLED, "a newer load cut it short");
        engine().events.load(view->user, TOVIMAR_WEB_FINISHED, left.c_str());
    }
}

// The main frame went to a page of another group, which the page guard
// refused before it ran: the navigation moves to an engine view of that group
// and goes on there, as the one the caller allowed and saw start.
void otherGroupDocument(View* view, const char* document, gsize) {
    std::string uri = document;
    auto group = groupOfFile(uri);
    if (!group || *group == view->group) return;
    auto moving = view->navigations.movesToOtherGroup(uri);
    if (!moving) return;
    replaceEngineView(view, *group);
    carryOut(view, *moving);
    webkit_web_view_load_uri(view->web, uri.c_str());
}

// ---- The census of the engine's defaults (tovimar_web_engine_defaults) ----

// A signal of the engine's types that the module leaves alone, and why that
// is harmless; or, with `handledAsItComes`, one it handles on each object of
// its type as it comes (an object the module never holds for long).
struct DecidedSignal {
    const char* type;
    const char* signal;
    const char* reason;
    bool handledAsItComes = false;
};

constexpr const char* kTells = "tells of something; does nothing itself";
constexpr const char* kNoNewWindow = "only for a view the engine made for a new window, and `create` makes none";
constexpr const char* kNoPrint = "only for a print under way, and `print` refuses every one before it starts";
constexpr const char* kNoDownload = "tells of a download, and every one is cancelled as it starts (download-started)";
constexpr const char* kNoAutomation =
    "only when a context allows automation (webkit_web_context_set_automation_allowed), which none does";
constexpr const char* kNoInspector =
    "only when the inspector opens, which needs the developer extras, off in every view's settings";
constexpr const char* kNoSearch = "only for a search the program makes in a page, and it makes none";
constexpr const char* kNoLocation =
    "only for a page given the location permission, and `permission-request` refuses every one";
constexpr const char* kNoScriptHandlers =
    "only for a message handler registered by name, and none is (pages send through the page guard)";

const DecidedSignal kDecidedSignals[] = {
    {"WebKitWebView", "load-failed-with-tls-errors",
     "unhandled, the engine fails the load through `load-failed`, which is handled"},
    {"WebKitWebView", "ready-to-show", kNoNewWindow},
    {"WebKitWebView", "run-as-modal", kNoNewWindow},
    {"WebKitWebView", "close", "the engine does nothing itself on a page's window.close(): the view stays"},
    {"WebKitWebView", "mouse-target-changed", kTells},
    {"WebKitWebView", "resource-load-started", kTells},
    {"WebKitWebView", "context-menu-dismissed", "tells; `context-menu` shows no menu"},
    {"WebKitWebView", "submit-form", "the form goes on, its navigation decided in `decide-policy`"},
    {"WebKitWebView", "insecure-content-detected", kTells},
    {"WebKitWebView", "web-process-crashed", "the older twin of `web-process-terminated`, which is handled"},
    {"WebKitPrintOperation", "finished", kNoPrint},
    {"WebKitPrintOperation", "failed", kNoPrint},
    {"WebKitPrintOperation", "create-custom-widget", kNoPrint},
    {"WebKitPrintCustomWidget", "update", kNoPrint},
    {"WebKitPrintCustomWidget", "apply", kNoPrint},
    {"WebKitWebResource", "finished", kTells},
    {"WebKitWebResource", "failed", kTells},
    {"WebKitWebResource", "sent-request", kTells},
    {"WebKitWebResource", "received-data", kTells},
    {"WebKitWebResource", "failed-with-tls-errors", kTells},
    {"WebKitAuthenticationRequest", "authenticated", "tells; `authenticate` cancels every request"},
    {"WebKitAuthenticationRequest", "cancelled", kTells},
    {"WebKitNotification", "closed", "only for a notification shown, and `show-notification` shows none"},
    {"WebKitNotification", "clicked", "only for a notification shown, and `show-notification` shows none"},
    {"WebKitColorChooserRequest", "finished", "tells; `run-color-chooser` cancels every request"},
    {"WebKitOptionMenu", "close", "tells; `show-option-menu` closes every menu"},
    {"WebKitWebContext", "user-message-received",
     "the page guard sends its messages to the view (`user-message-received` there); none comes to the context"},
    {"WebKitWebContext", "initialize-notification-permissions",
     "no origin has the permission unless given it here, and `permission-request` refuses every request"},
    {"WebKitWebContext", "automation-started", kNoAutomation},
    {"WebKitAutomationSession", "create-web-view", kNoAutomation},
    {"WebKitAutomationSession", "will-close", kNoAutomation},
    {"WebKitDownload", "decide-destination",
     "cancels the download (it never should come: it is cancelled as it starts)", true},
    {"WebKitDownload", "created-destination", kNoDownload},
    {"WebKitDownload", "received-data", kNoDownload},
    {"WebKitDownload", "finished", kNoDownload},
    {"WebKitDownload", "failed", kNoDownload},
    {"WebKitUserContentManager", "script-message-received", kNoScriptHandlers},
    {"WebKitUserContentManager", "script-message-with-reply-received", kNoScriptHandlers},
    {"WebKitBackForwardList", "changed", kTells},
    {"WebKitFindController", "found-text", kNoSearch},
    {"WebKitFindController", "failed-to-find-text", kNoSearch},
    {"WebKitFindController", "counted-matches", kNoSearch},
    {"WebKitWebInspector", "open-window", kNoInspector},
    {"WebKitWebInspector", "bring-to-front", kNoInspector},
    {"WebKitWebInspector", "attach", kNoInspector},
    {"WebKitWebInspector", "detach", kNoInspector},
    {"WebKitWebInspector", "closed", kNoInspector},
    {"WebKitCookieManager", "changed", kTells},
    {"WebKitGeolocationManager", "start", kNoLocation},
    {"WebKitGeolocationManager", "stop", kNoLocation},
    {"WebKitFaviconDatabase", "favicon-changed", "only with a favicon database, and no context has one"},
};

// The engine's types a view reaches: those of the objects the module makes or
// holds, and, from each, its parent, the objects its signals hand over or
// return and those its properties hold; the engine's own (named "WebKit...")
// only. The toolkit's (GtkWidget, GtkWindow) hear only of input and of the
// program's own calls, which nobody gives a window off the screen.
void collectEngineTypes(GType type, std::vector<GType>& types) {
    if (!G_TYPE_IS_OBJECT(type) || std::find(types.begin(), types.end(), type) != types.end()) return;
    if (!g_str_has_prefix(g_type_name(type), "WebKit")) return;
    types.push_back(type);
    collectEngineTypes(g_type_parent(type), types);
    // A type's signals exist once its class does (a type named only as another's signal's may have none yet).
    auto* klass = static_cast<GObjectClass*>(g_type_class_ref(type));
    guint count = 0;
    guint* ids = g_signal_list_ids(type, &count);
    for (guint i = 0; i < count; ++i) {
        GSignalQuery query;
        g_signal_query(ids[i], &query);
        collectEngineTypes(query.return_type & ~G_SIGNAL_TYPE_STATIC_SCOPE, types);
        for (guint p = 0; p < query.n_params; ++p)
            collectEngineTypes(query.param_types[p] & ~G_SIGNAL_TYPE_STATIC_SCOPE, types);
    }
    g_free(ids);
    guint properties = 0;
    GParamSpec** specs = g_object_class_list_properties(klass, &properties);
    for (guint p = 0; p < properties; ++p) collectEngineTypes(specs[p]->value_type, types);
    g_free(specs);
    g_type_class_unref(klass);
}

// ---- end of the census ----

// Why GTK could not start, naming the displays it tried.
std::string noDisplay() {
    std::string tried;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* name = g_getenv(variable); name && *name)
            tried.append(tried.empty() ? "" : " nor ").append(variable).append("=").append(name);
    if (tried.empty()) return "GTK found no display: DISPLAY is not set (set it, or run under xvfb-run)";
    return "GTK found no display at " + tried + " (is a server running there, and open to this user?)";
}

}  // namespace

TOVIMAR_EXPORT int tovimar_web_start(const TovimarWebSetup* setup, char* error, size_t errorSize) {
    Engine& e = engine();
    if (e.started) return 1;
    auto fail = [&](const char* why) {
        if (error && errorSize) std::snprintf(error, errorSize, "%s", why);
        return 0;
    };
    if (!setup || !setup->events) return fail("the engine was started without its event functions");
    // No accessibility bus to look for: there is no desktop session.
    g_setenv("NO_AT_BRIDGE", "1", FALSE);
    // GLib takes one writer in a process's life (a start that failed may be tried again).
    static bool writerSet = false;
    if (!writerSet) g_log_set_writer_func(writeLog, nullptr, nullptr);
    writerSet = true;
    if (!gtk_init_check(nullptr, nullptr)) return fail(noDisplay().c_str());
    // GTK's start set the C library's locale from the environment; numbers
    // stay as the program reads and writes them, with a point ("0.5", never
    // "0,5"), whatever LANG says. The rest of the locale stays GTK's.
    std::setlocale(LC_NUMERIC, "C");
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(onDisplayLost);
    e.events = *setup->events;

    auto text = [](const char* t) { return std::string(t ? t : ""); };
    e.dataFolder = text(setup->dataFolder);
    e.guardFolder = text(setup->guardFolder);
    e.proxies = Proxies{text(setup->allProxy), text(setup->httpProxy), text(setup->httpsProxy), text(setup->noProxy)};
    storageGroup(kAppGroup);
    if (setup->pageScript) e.pageScriptSource = setup->pageScript;
    makePageScript(e);
    e.started = true;
    return 1;
}

TOVIMAR_EXPORT void tovimar_web_on_display_lost(void (*ended)(void)) { engine().displayLost = ended; }

TOVIMAR_EXPORT void tovimar_web_on_fatal_error(void (*ending)(void)) { engine().fatalError = ending; }

TOVIMAR_EXPORT void tovimar_web_set_app_folders(const TovimarAppFolders* folders) {
    Engine& e = engine();
    if (!folders) return;
    auto text = [](const char* t) { return t ? t : ""; };
    GVariantBuilder closed;
    g_variant_builder_init(&closed, G_VARIANT_TYPE("as"));
    for (const char* const* f = folders->closed; f && *f; ++f) g_variant_builder_add(&closed, "s", *f);
    if (e.appFolders) g_variant_unref(e.appFolders);
    e.appFolders = g_variant_ref_sink(g_variant_new("(ssssas)", text(folders->bundle), text(folders->pages),
                                                    text(folders->home), text(folders->documents), &closed));
    e.bundle = text(folders->bundle);
    e.home = text(folders->home);
    e.documents = text(folders->documents);
    // The guards of the page processes running now hear of it before any later load.
    for (WebKitWebContext* context : allContexts())
        webkit_web_context_send_message_to_all_extensions(context,
                                                          webkit_user_message_new("app-folders", e.appFolders));
}

TOVIMAR_EXPORT void tovimar_web_restrict_schemes(const char* const* schemes) {
    Engine& e = engine();
    if (!e.started) return;
    std::vector<std::string> added;
    for (const char* const* s = schemes; s && *s; ++s) added.emplace_back(*s);
    e.localSchemes.insert(e.localSchemes.end(), added.begin(), added.end());
    for (WebKitWebContext* context : allContexts()) registerLocalSchemes(context, added);
}

TOVIMAR_EXPORT void tovimar_web_wait(double seconds) {
    if (seconds <= 0) {
        g_main_context_iteration(nullptr, FALSE);
        return;
    }
    bool fired = false;
    guint timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::ceil(seconds * 1000)), markFired,
                                     &fired, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (!fired) g_source_remove(timer);
}

TOVIMAR_EXPORT void tovimar_web_wake(void) { g_main_context_wakeup(nullptr); }

TOVIMAR_EXPORT void* tovimar_web_view_new(void* user, int width, int height, const char* userAgent) {
    Engine& e = engine();
    if (!e.started) return nullptr;
    auto* view = new View;
    view->user = user;
    view->serial = ++e.viewsMade;
    e.views[view->serial] = view;
    view->content = webkit_user_content_manager_new();
    if (e.pageScript) webkit_user_content_manager_add_script(view->content, e.pageScript);

    WebKitSettings* settings = view->settings = webkit_settings_new();
    if (userAgent && *userAgent) webkit_settings_set_user_agent(settings, userAgent);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A page of a file may read other files by script (the page guard keeps
    // every file load to the files that page may read); its script errors
    // then come with their messages.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    // A page takes no more than its view: its requests for full screen fail
    // in the page. (Refused from the engine's signal instead, a page asking
    // without pause left the engine's side of full screen half-way, and it
    // read freed state once the page went: the app crashed.)
    webkit_settings_set_enable_fullscreen(settings, FALSE);

    // A view starts in the app's group; a page of another group moves it (showLoadInItsGroup, moveToGroupOf).
    makeEngineView(view, storageGroup(kAppGroup).context);
    // The page the view loads first is laid out at the view's size.
    tovimar_web_view_resize(view, width, height);
    return view;
}

TOVIMAR_EXPORT void tovimar_web_view_free(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view) return;
    // The answers to its decisions still out concern nobody now.
    engine().views.erase(view->serial);
    g_signal_handlers_disconnect_by_data(view->web, view);
    g_object_set_data(G_OBJECT(view->web), kViewKey, nullptr);
    if (view->tellDropped) g_source_remove(view->tellDropped);
    endHeldLoadWatch(view);
    view->settledAfterMove = false;  // nobody waits for it any more
    dropMoveLater(view);
    dropSettleForOtherApps(view);
    // A check under way answers nobody.
    cancelTrustCheck(view);
    // The engine view goes now, its page's process ended first (a process busy
    // with the page's scripts, or too slow on a loaded machine, would run the
    // page on until it got round to closing it).
    endEngineView(view->window);
    g_object_unref(view->content);
    g_object_unref(view->settings);
    view->web = nullptr;
    // A round trip under way still points at the view: the last to come back frees it.
    if (view->settle.out == 0) delete view;
}

TOVIMAR_EXPORT void tovimar_web_view_resize(void* handle, int width, int height) {
    auto* view = static_cast<View*>(handle);
    if (!view) return;
    // A view without extent still lays its page out in one point.
    view->width = width = width > 0 ? width : 1;
    view->height = height = height > 0 ? height : 1;
    GtkWidget* widget = GTK_WIDGET(view->web);
    auto allocated = [view] { return hasViewSize(view); };
    if (allocated()) return;
    gtk_widget_set_size_request(widget, width, height);
    gtk_window_resize(GTK_WINDOW(view->window), width, height);
    // The toolkit lays the window out on a later turn, and the view then tells
    // the page's process: wait for both, so that the page has the size when
    // this returns. A page still to come (none loaded yet, or a load under way)
    // is laid out at the new size: nothing is asked of the document it replaces.
    if (!iterateUntil(allocated, kResizeTimeout) || view->navigations.shownUri().empty() || view->navigations.underWay() ||
        webkit_web_view_is_loading(view->web))
        return;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(kResizeTimeout * 1e6);
    while (g_get_monotonic_time() < deadline) {
        auto* evaluation = new Evaluation;
        // In a world of the program's own, where nothing of the page's can stand
        // in for the window's size.
        webkit_web_view_evaluate_javascript(view->web, "innerWidth + 'x' + innerHeight", -1, kOwnWorld, kScriptSource,
                                            nullptr, onEvaluated, evaluation);
        double left = static_cast<double>(deadline - g_get_monotonic_time()) / 1e6;
        if (!iterateUntil([&] { return evaluation->done; }, left)) {
            evaluation->abandoned = true;  // freed when the answer comes, if ever
            return;
        }
        bool sized = evaluation->text && size == evaluation->text;
        g_free(evaluation->text);
        delete evaluation;
        if (sized) return;
    }
}

TOVIMAR_EXPORT unsigned long long tovimar_web_load_uri(void* handle, const char* uri, const char* headers) {
    auto* view = static_cast<View*>(handle);
    if (!view) return 0;
    showLoadInItsGroup(view, uri, Navigation::Request{.uri = uri ? uri : "", .headers = headers ? headers : ""});
    loadRequestIn(view, uri, headers);
    return view->navigations.lastAppLoad();
}

namespace {

// The caller's load of bytes (tovimar_web_load_bytes), a page that posts a
// form to `postsTo` as it loads when given: the load's number.
unsigned long long loadBytesAsked(View* view, const char* data, size_t length, const char* mimeType,
                                  const char* encoding, const char* baseUri, const char* postsTo = nullptr) {
    showLoadInItsGroup(view, baseUri,
                       Navigation::Request{.bytes = true,
                                           .uri = baseUri ? baseUri : "",
                                           .data = std::string(data ? data : "", length),
                                           .mimeType = mimeType ? mimeType : "",
                                           .encoding = encoding ? encoding : ""},
                       postsTo);
    loadBytesIn(view, data, length, mimeType, encoding, baseUri);
    return view->navigations.lastAppLoad();
}

}  // namespace

TOVIMAR_EXPORT unsigned long long tovimar_web_load_bytes(void* handle, const char* data, size_t length,
                                                         const char* mimeType, const char* encoding,
                                                         const char* baseUri) {
    auto* view = static_cast<View*>(handle);
    return view ? loadBytesAsked(view, data, length, mimeType, encoding, baseUri) : 0;
}

TOVIMAR_EXPORT unsigned long long tovimar_web_load_posting_page(void* handle, const char* data, size_t length,
                                                                const char* postUri) {
    auto* view = static_cast<View*>(handle);
    return view ? loadBytesAsked(view, data, length, "text/html", "UTF-8", "about:blank", postUri) : 0;
}

TOVIMAR_EXPORT void tovimar_web_load_again_next(void* handle, int without) {
    auto* view = static_cast<View*>(handle);
    if (!view) return;
    view->load.againNext = true;
    view->load.without = without;
}

TOVIMAR_EXPORT void tovimar_web_stop(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view) return;
    // The failure that waited for its check is told as the engine said it,
    // and a moved navigation whose start was reported ends as a stopped load
    // does, started or not.
    carryOut(view, view->navigations.appStops());
    dropMoveLater(view);
    webkit_web_view_stop_loading(view->web);
}

TOVIMAR_EXPORT unsigned long long tovimar_web_reload(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view) return 0;
    const char* shown = webkit_web_view_get_uri(view->web);
    startCallerLoad(view, shown, Navigation::Request{.uri = shown ? shown : ""});
    webkit_web_view_reload(view->web);
    tellGuardOfFrames(view);
    return view->navigations.lastAppLoad();
}

TOVIMAR_EXPORT unsigned long long tovimar_web_go(void* handle, int offset) {
    auto* view = static_cast<View*>(handle);
    if (!view) return 0;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view->web);
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
    const char* uri = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
    startCallerLoad(view, uri, Navigation::Request{.uri = uri ? uri : ""});
    if (item) webkit_web_view_go_to_back_forward_list_item(view->web, item);
    tellGuardOfFrames(view);
    return view->navigations.lastAppLoad();
}

TOVIMAR_EXPORT char* tovimar_web_history_uri(void* handle, int offset) {
    auto* view = static_cast<View*>(handle);
    if (!view) return nullptr;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view->web);
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
    return item ? copyText(webkit_back_forward_list_item_get_uri(item)) : nullptr;
}

TOVIMAR_EXPORT char* tovimar_web_uri(void* handle) {
    auto* view = static_cast<View*>(handle);
    return view ? copyText(webkit_web_view_get_uri(view->web)) : nullptr;
}

TOVIMAR_EXPORT char* tovimar_web_normalize(const char* uri) {
    if (!uri) return nullptr;
    WebKitURIRequest* request = webkit_uri_request_new(uri);
    char* text = copyText(webkit_uri_request_get_uri(request));
    g_object_unref(request);
    return text;
}

TOVIMAR_EXPORT void tovimar_web_decide(void* handle, int use) {
    auto* decision = static_cast<WebKitPolicyDecision*>(handle);
    if (!decision) return;
    if (auto* answer = static_cast<OtherAppAnswer*>(g_object_get_data(G_OBJECT(decision), kAnsweredKey))) {
        // Another app's address, gone on with already: the main frame's whose
        // way was hidden, allowed, starts and fails as the engine's load of it does.
        if (use && answer->hiddenWay)
            g_idle_add(onOtherAppAllowed,
                       new OtherAppAnswer{WEBKIT_WEB_VIEW(g_object_ref(answer->web)), answer->uri, true});
        g_object_unref(decision);
        return;
    }
    // The view's navigations hear the answer, and say whether the decision
    // goes ahead, while the view is there; else it goes as the caller said.
    auto* tag = static_cast<DecisionTag*>(g_object_get_data(G_OBJECT(decision), kDecisionKey));
    auto it = tag ? engine().views.find(tag->view) : engine().views.end();
    if (it != engine().views.end())
        carryOut(it->second, it->second->navigations.answered(tag->id, use != 0), DecisionAt{decision});
    else if (use)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
}

TOVIMAR_EXPORT int tovimar_web_evaluate(void* handle, const char* script, size_t length, double timeout, int tap,
                                        char** text) {
    auto* view = static_cast<View*>(handle);
    if (text) *text = nullptr;
    if (!view) return TOVIMAR_WEB_SCRIPT_ERROR;
    auto* evaluation = new Evaluation;
    // A user's action (the engine runs the program's scripts as one): it may open a new window.
    carryOut(view, view->navigations.actionBegins(tap != 0));
    const std::uint64_t serial = view->serial;
    // (the engine view's, kept: the view may be closed or given a new one meanwhile)
    WebKitWebView* web = WEBKIT_WEB_VIEW(g_object_ref(view->web));
    // Without a source address of its own the script is the page's, so its errors
    // (and those of functions it leaves behind) come with their messages.
    webkit_web_view_evaluate_javascript(view->web, script, static_cast<gssize>(length), nullptr, nullptr, nullptr,
                                        onEvaluated, evaluation);
    const bool answered = iterateUntil([&] { return evaluation->done; }, timeout);
    if (auto still = engine().views.find(serial); still != engine().views.end())
        carryOut(still->second, still->second->navigations.actionEnds());
    g_object_unref(web);
    if (!answered) {
        evaluation->abandoned = true;  // freed when the answer comes, if ever
        if (text) *text = g_strdup("the page did not answer in time");
        return TOVIMAR_WEB_SCRIPT_TIMEOUT;
    }
    int status = evaluation->status;
    if (text)
        *text = evaluation->text;
    else
        g_free(evaluation->text);
    delete evaluation;
    return status;
}

TOVIMAR_EXPORT void tovimar_web_settle(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view || !view->web) return;
    if (view->settle.underWay) {
        view->settle.again = true;
        return;
    }
    startSettle(view);
}

TOVIMAR_EXPORT void tovimar_web_set_message_limits(size_t bytes, double perSecond, size_t budget) {
    Engine& e = engine();
    e.textBytes = bytes > 0 ? bytes : 1;
    e.perSecond = perSecond > 0 ? perSecond : 1;
    e.textBudget = budget;
    // Another app runs from now on: its pages have kept nothing yet.
    e.textsKept[kOwnPageTexts] = e.textsKept[kOutsidePageTexts] = 0;
    if (e.started) makePageScript(e);
    // The guards of the page processes running now hold their frames' dialogs to the rate at once.
    for (WebKitWebContext* context : allContexts())
        webkit_web_context_send_message_to_all_extensions(
            context, webkit_user_message_new("dialog-rate", g_variant_new_double(e.perSecond)));
}

TOVIMAR_EXPORT void tovimar_web_set_navigation_limit(double perSecond) {
    Engine& e = engine();
    e.navigationsPerSecond = perSecond > 0 ? perSecond : 1;
    for (auto& [serial, view] : e.views) view->navigations.setNavigationsPerSecond(e.navigationsPerSecond);
}

TOVIMAR_EXPORT void tovimar_web_set_script_limit(double seconds) {
    Engine& e = engine();
    e.scriptLimit = seconds > 0 ? seconds : 0;
    // The guards of the page processes running now take it up at once.
    for (WebKitWebContext* context : allContexts())
        webkit_web_context_send_message_to_all_extensions(
            context, webkit_user_message_new("script-limit", g_variant_new_double(e.scriptLimit)));
}

TOVIMAR_EXPORT void tovimar_web_set_page_memory_limit(size_t bytes) {
    Engine& e = engine();
    if (bytes == e.pageMemoryLimit) return;
    e.pageMemoryLimit = bytes;
    // A context gives its page processes the limit it was made with: the
    // groups get new ones (made as their pages next show), and the views made
    // before keep theirs (their web storage with them) until they move.
    for (auto& [name, group] : e.groups) e.retiredContexts.push_back(group->context);
    e.groups.clear();
}

TOVIMAR_EXPORT void tovimar_web_end_page(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (view && view->web) webkit_web_view_terminate_web_process(view->web);
}

TOVIMAR_EXPORT void tovimar_web_close_page(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view || !view->web) return;
    // The engine ends the process at once, and says so before this returns.
    view->closing = true;
    webkit_web_view_terminate_web_process(view->web);
    view->closing = false;
    carryOut(view, view->navigations.processEnded());
}

TOVIMAR_EXPORT int tovimar_web_snapshot(void* handle, double timeout, TovimarWebPixels sink, void* user) {
    auto* view = static_cast<View*>(handle);
    if (!view || !sink) return 0;
    auto* snapshot = new Snapshot;
    webkit_web_view_get_snapshot(view->web, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 onSnapshot, snapshot);
    if (!iterateUntil([&] { return snapshot->done; }, timeout)) {
        snapshot->abandoned = true;
        return 0;
    }
    cairo_surface_t* surface = snapshot->surface;
    delete snapshot;
    if (!surface) return 0;
    int drawn = 0;
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) {
        cairo_surface_flush(surface);
        sink(user, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
             cairo_image_surface_get_stride(surface), cairo_image_surface_get_data(surface));
        drawn = 1;
    }
    cairo_surface_destroy(surface);
    return drawn;
}

TOVIMAR_EXPORT char* tovimar_web_engine_defaults(void* handle) {
    auto* view = static_cast<View*>(handle);
    if (!view || !view->web) return nullptr;
    WebKitWebContext* context = webkit_web_view_get_context(view->web);
    // The objects the module holds, where a handler it connects shows.
    std::vector<GObject*> held = {G_OBJECT(view->web),
                                  G_OBJECT(context),
                                  G_OBJECT(view->content),
                                  G_OBJECT(view->settings),
                                  G_OBJECT(webkit_web_context_get_website_data_manager(context)),
                                  G_OBJECT(webkit_web_context_get_security_manager(context)),
                                  G_OBJECT(webkit_web_context_get_geolocation_manager(context)),
                                  G_OBJECT(webkit_web_view_get_back_forward_list(view->web)),
                                  G_OBJECT(webkit_web_view_get_find_controller(view->web)),
                                  G_OBJECT(webkit_web_view_get_inspector(view->web))};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    held.push_back(G_OBJECT(webkit_web_context_get_cookie_manager(context)));
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::vector<GType> types;
    for (GObject* object : held) collectEngineTypes(G_OBJECT_TYPE(object), types);
    // Types no object of the module's names, which come as a view's work goes on.
    for (GType type : {WEBKIT_TYPE_DOWNLOAD, WEBKIT_TYPE_FAVICON_DATABASE}) collectEngineTypes(type, types);

    std::string out;
    std::vector<const DecidedSignal*> found;
    for (GType type : types) {
        guint count = 0;
        guint* ids = g_signal_list_ids(type, &count);
        for (guint i = 0; i < count; ++i) {
            GSignalQuery query;
            g_signal_query(ids[i], &query);
            std::string state = "undecided", reason;
            for (GObject* object : held)
                if (G_TYPE_CHECK_INSTANCE_TYPE(object, type) && g_signal_has_handler_pending(object, ids[i], 0, FALSE))
                    state = "handled";
            for (const DecidedSignal& d : kDecidedSignals)
                if (g_strcmp0(d.type, g_type_name(type)) == 0 && g_strcmp0(d.signal, query.signal_name) == 0) {
                    found.push_back(&d);
                    if (state != "handled") state = d.handledAsItComes ? "handled" : "harmless";
                    reason = d.reason;
                }
            out.append(g_type_name(type)).append("::").append(query.signal_name).append("\t").append(state);
            out.append("\t").append(reason).append("\n");
        }
        g_free(ids);
    }
    // A name in the list that the engine no longer has is an error of the list's.
    for (const DecidedSignal& d : kDecidedSignals)
        if (std::find(found.begin(), found.end(), &d) == found.end())
            out.append(d.type)
                .append("::")
                .append(d.signal)
                .append("\tnot in the engine\t")
                .append(d.reason)
                .append("\n");
    return g_strdup(out.c_str());
}

TOVIMAR_EXPORT void tovimar_web_free(char* text) { g_free(text); }
