#pragma once
// The live web engine's module (libtovimar_webkit.so): a real browser engine
// (WebKitGTK, on GTK 3) driven through a small C interface, so that only the
// module sees the engine's and GTK's headers and libraries, and a program
// loads them only when it asks for the live engine (LiveWebEngine.cpp opens the
// module on first use). Views, navigation decisions and texts handed out are
// opaque handles and NUL-ended UTF-8; texts the module returns are freed with
// tovimar_web_free.
//
// Everything runs on the main thread. The engine's events reach the caller
// only while tovimar_web_wait or tovimar_web_evaluate runs the engine's main
// context.

#include <stddef.h>

extern "C" {

// The main-frame load events, in the order a load goes through them; and a
// move within the page shown, which loads nothing: a navigation the engine took
// that ended in the same document (a fragment, a step in the history between
// two of its addresses), or the page moving its own address. Its `url` is the
// address shown after it.
enum {
    TOVIMAR_WEB_STARTED = 0,
    TOVIMAR_WEB_REDIRECTED = 1,
    TOVIMAR_WEB_COMMITTED = 2,
    TOVIMAR_WEB_FINISHED = 3,
    TOVIMAR_WEB_SAME_DOCUMENT = 4
};
// Why a load failed.
enum {
    TOVIMAR_WEB_FAILED = 0,           // the network, in a way not listed here
    TOVIMAR_WEB_CANCELLED = 1,        // stopped, or cut short by a newer load
    TOVIMAR_WEB_NO_FILE = 2,          // a file that does not exist
    TOVIMAR_WEB_HOST_NOT_FOUND = 3,
    TOVIMAR_WEB_REFUSED = 4,          // the host refused the connection
    TOVIMAR_WEB_TIMED_OUT = 5,
    TOVIMAR_WEB_UNSUPPORTED = 6,      // an address or content the engine does not show
    TOVIMAR_WEB_INTERRUPTED = 7,      // the load was turned away after it began
    TOVIMAR_WEB_PROCESS_ENDED = 8,    // the program ended the page's process (tovimar_web_end_page)
    TOVIMAR_WEB_UNTRUSTED = 9,        // the server's certificate is not vouched for
    TOVIMAR_WEB_NOT_PERMITTED = 10,   // a file the page guard does not let the page read
    TOVIMAR_WEB_PROCESS_CRASHED = 11, // the page's process ended by itself (a crash, or a signal from outside)
    TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY = 12, // the page's process was ended past its memory limit
    TOVIMAR_WEB_PAGE_HELD = 13        // the module ended the page's process: it answered nothing while
                                      // its load was under way, for the script limit and five seconds
};
// Navigation types, as the engine names them.
enum {
    TOVIMAR_WEB_LINK = 0,
    TOVIMAR_WEB_FORM = 1,
    TOVIMAR_WEB_BACK_FORWARD = 2,
    TOVIMAR_WEB_RELOAD = 3,
    TOVIMAR_WEB_FORM_RESUBMITTED = 4,
    TOVIMAR_WEB_OTHER = 5
};
// How a script evaluation ended: with its value, with the page's exception,
// without an answer in time, or stopped by the script limit
// (tovimar_web_set_script_limit) with the page going on.
enum {
    TOVIMAR_WEB_SCRIPT_OK = 0,
    TOVIMAR_WEB_SCRIPT_ERROR = 1,
    TOVIMAR_WEB_SCRIPT_TIMEOUT = 2,
    TOVIMAR_WEB_SCRIPT_STOPPED = 3
};

// What a view reports; `user` is the pointer the view was made with.
typedef struct TovimarWebEvents {
    // A navigation to decide (main frame, a frame, a redirect, or a link that
    // asks for a new window). Answer it, now or later, with tovimar_web_decide.
    // `appLoad`: the number of the caller's own load it is (as the load
    // functions below return it), 0 for any other navigation.
    void (*decide)(void* user, void* decision, const char* url, const char* method, int type, int redirect,
                   int newWindow, unsigned long long appLoad);
    void (*load)(void* user, int event, const char* url);
    void (*failed)(void* user, const char* url, int reason, const char* message);
    // A message the page's script sent to the native side (a JSON text): only
    // the document of the view's main frame can send one.
    void (*message)(void* user, const char* json);
    // A round trip asked for with tovimar_web_settle came back.
    void (*settled)(void* user);
    // The page or a frame in it started a download of `url`: the module
    // cancelled it as it started, before anything was written.
    void (*download)(void* user, const char* url);
    // The page or a frame in it asked for something the engine would answer
    // with a window of the desktop's (print, a file chooser, ...), or for a
    // permission, or for a second new window in one user action: the module
    // refused it; `what` names it and says that nothing shows. Told as it comes
    // while the view's allowance of such lines lasts (one a second, ten at once
    // at most); the refusals past it are counted in the view's "dropped"
    // message, as "refused":N, and so are the downloads past it.
    void (*refused)(void* user, const char* what);
    // A frame of the page (at `url`) ran a script past the script limit: it
    // was taken out of the page, with everything else it had queued.
    void (*frameTakenOut)(void* user, const char* url);
    // A navigation of the app's own page (its main frame showing a file, or
    // a document of the app's files in it) to `url` was refused past the
    // page's rate of navigations (tovimar_web_set_navigation_limit): counted
    // with the page's other navigations refused ("navigations" of the dropped
    // message), and told as it comes while the view's allowance of lines
    // lasts, as `refused`.
    void (*navigationRefused)(void* user, const char* url);
} TovimarWebEvents;

typedef struct TovimarWebSetup {
    const TovimarWebEvents* events;
    // A private folder for the engine's data and caches (never the user's home).
    const char* dataFolder;
    // The folder of the page guard, the engine's extension in the process
    // that runs the pages, which keeps every file a page loads to the files
    // that page may read (tovimar_web_set_app_folders), and which carries the
    // main frame's messages (below); null: none, and no page sends messages.
    const char* guardFolder;
    // Proxies as the process's environment names them (null or empty: none).
    const char* allProxy;
    const char* httpProxy;
    const char* httpsProxy;
    const char* noProxy;  // hosts, comma-separated
    // Run at the start of every document of the main frame, before the page's
    // own scripts; it sends its messages with the function `tovimarPost(text)`,
    // which the page guard gives the main frame's documents alone. A function
    // expression: each document calls it with the bounds of its messages,
    // `{bytes: N, perSecond: M}` (tovimar_web_set_message_limits).
    const char* pageScript;
} TovimarWebSetup;

// The running app's folders (resolved, absolute), for the page guard's rule of
// which files a page may read: the pages of the bundle (`pages`) read that
// folder; a page of the user's documents reads its own folder and below (a
// chapter of an unpacked book, the book's folder); another page of the bundle
// or the sandbox its own folder. No page reads what `closed` names (folders
// and files, null-ended), and no page reads a file outside the bundle and the
// sandbox. A page that is not a file (a site, a page given as text without a
// file address) reads no file.
typedef struct TovimarAppFolders {
    const char* bundle;
    const char* pages;
    const char* home;
    const char* documents;
    const char* const* closed;
} TovimarAppFolders;

// Starts the engine for this process (once: later calls change nothing).
// 1 when it runs; 0 with the reason in `error` otherwise (no display, say).
int tovimar_web_start(const TovimarWebSetup* setup, char* error, size_t errorSize);
// What runs when the connection to the display is lost (the X server went):
// `ended` must end the program (it must not return); until it is set, or when
// it returns, the program ends at once with the code 1.
void tovimar_web_on_display_lost(void (*ended)(void));
// What runs before an error of the engine's libraries ends the program (the
// engine takes a page process that ended as it started for a crash): `ending`
// may end the program itself, as what caused the error ends it; when it
// returns, the error ends the program.
void tovimar_web_on_fatal_error(void (*ending)(void));
// The running app's folders, from now on.
void tovimar_web_set_app_folders(const TovimarAppFolders* folders);
// Schemes (null-ended) that only documents of files may navigate to: the
// engine refuses a navigation to one at its source, before any decision, when
// the document that starts it is not a file's (an outside page or a frame of
// one, a frame inside such a frame, a redirect of a site). Later calls add to
// the list.
void tovimar_web_restrict_schemes(const char* const* schemes);
// Runs the engine's events for at most `seconds` (returns after the first
// event, or at once when `seconds` is 0 or less and nothing is pending).
void tovimar_web_wait(double seconds);
// Ends a wait early; safe from any thread.
void tovimar_web_wake(void);

// A view of `width` x `height` points with its user agent.
void* tovimar_web_view_new(void* user, int width, int height, const char* userAgent);
void tovimar_web_view_free(void* view);
// Gives the view a new size; returns once the page has it (a script or a
// picture after it sees the new size), or after a short time-out.
void tovimar_web_view_resize(void* view, int width, int height);

// The loads the caller asks for (these four) each return the load's number,
// with which the engine's decision of it comes (decide's `appLoad`).
// Loads `uri` with the extra request headers `headers` ("Name: value" lines; null: none).
unsigned long long tovimar_web_load_uri(void* view, const char* uri, const char* headers);
// Loads bytes the program holds as a page of `mimeType` in `encoding` whose
// address is `baseUri` ("about:blank" when null).
unsigned long long tovimar_web_load_bytes(void* view, const char* data, size_t length, const char* mimeType,
                                          const char* encoding, const char* baseUri);
// Loads an HTML page the program holds (`data`, at "about:blank") that posts
// its form to `postUri` as it loads: one load in two steps, the page's (the
// number returned) and the post's (the number after it).
unsigned long long tovimar_web_load_posting_page(void* view, const char* data, size_t length, const char* postUri);
// What a page loaded again after it hung goes without.
enum {
    TOVIMAR_WEB_WITHOUT_OUTSIDE_FRAMES = 1,  // every frame whose address is not a file's, taken out as it comes
    TOVIMAR_WEB_WITHOUT_PAGE_SCRIPTS = 2     // the page's own scripts (what the program evaluates still runs)
};
// The next load asked for (tovimar_web_load_uri, tovimar_web_load_bytes) is
// the page loaded again: it shows in the engine view of the storage group the
// view is in now, whatever its address, and its pages go without what
// `without` names until the next load asked for (a load, a reload, a step in
// the history).
void tovimar_web_load_again_next(void* view, int without);
void tovimar_web_stop(void* view);
unsigned long long tovimar_web_reload(void* view);
// Moves `offset` steps in the view's history (-1 back, 1 forward).
unsigned long long tovimar_web_go(void* view, int offset);
// The address `offset` steps away in the history (0: the page shown), or null.
char* tovimar_web_history_uri(void* view, int offset);
// The address the view shows now, or null.
char* tovimar_web_uri(void* view);
// `uri` as the engine writes it (the form its events report), or null when it is not an address.
char* tovimar_web_normalize(const char* uri);

// Answers a navigation decision: 1 loads it, 0 refuses it.
void tovimar_web_decide(void* decision, int use);

// Evaluates `script` (`length` bytes) in the page's main frame and waits for
// it at most `timeout` seconds, running the engine's events meanwhile. The
// engine runs it as a user action (a tap): what it makes the page ask for a
// new window (a link with a target, also from a timer it starts) opens one
// window at most (the caller hears of the first with a web address,
// decide's `newWindow`); the rest are refused. Of the navigations it starts
// with the user's gesture, the first is the user's (not held to the page's
// rate): a link followed or a form sent while it runs, or, when `tap` (the
// user's tap, which the caller makes for the user), any navigation (a
// location its handler sets, which the engine goes to on its next task) up
// to a round trip after it. The answer (the value as text; "" for undefined
// and null) or the error message goes to `text` (nothing when the script
// limit stopped it).
int tovimar_web_evaluate(void* view, const char* script, size_t length, double timeout, int tap, char** text);
// Asks for a round trip to the page after its pending timers ran; `settled`
// reports it, also when a new page replaced the one it waited in.
void tovimar_web_settle(void* view);
// What a page may send (its messages, its alerts), for the views made from
// now on: each text at most `bytes` long (the page script cuts it, and the
// module a dialog's), at most `perSecond` messages a second (the page script
// drops the rest and tells how many in one message; the page guard answers
// the dialogs of the page's frames that are none of the app's own documents
// past `perSecond` a second itself, in the page's process, from now on in
// every process). The module itself drops
// what a page that got round its script sends past twice that rate or longer
// than its texts can be, and the texts the caller keeps (console lines, errors
// and alerts: isKeptPageText) past `budget` bytes in all, over every view,
// those that went and those to come, from this call on (a new app's start);
// once a second each view tells of what it dropped in a message
// {"kind":"dropped","count":N,"frameDialogs":F,"overBudget":M} (F: the frames'
// dialogs the page guard answered). The budget is kept twice over,
// apart: once for the texts of the app's own pages (a main frame showing a
// file) and once for those of every other page (a site, a page given as
// text), so that no outside page spends what the app's own pages keep.
void tovimar_web_set_message_limits(size_t bytes, double perSecond, size_t budget);
// What a page's navigations may cost the caller, for every view from now on:
// the navigations a page (or a frame in it) starts itself are asked about
// (decide) at `perSecond` over time, ten seconds' worth of it at once at most
// (a page that loads with many frames spends it); the rest are refused
// unasked. A move within the page (its fragment, its history) is reported at
// the same rate: one past it is merged into a report, when the next may go, of
// where the page is then. Within a second the view tells of both in its
// "dropped" message, as "navigations":N,"moves":M.
void tovimar_web_set_navigation_limit(double perSecond);
// Seconds a script of a page (the page's own, a frame's, or one evaluated for
// the program) may run before the engine stops it with an exception nothing
// catches; the page goes on, and a frame whose script it was is taken out of
// the page (frameTakenOut). 0: no limit. For every page process, running or
// to come.
void tovimar_web_set_script_limit(double seconds);
// Ends the process that runs the view's page: a page that did not answer a
// script holds that process for good (a script of its own that never ends).
// Its round trips come back; the view shows nothing until its next load.
void tovimar_web_end_page(void* view);
// Ends everything the view's page started before the view shows the empty
// page (the caller closes the view): its process, and the workers in it,
// which a script that loops in WebAssembly would keep busy for good after the
// page is left. Nothing is reported of it: the load that follows starts a
// new process.
void tovimar_web_close_page(void* view);
// The memory a page process may take (bytes): a process that passes it is
// ended (the view's load fails with TOVIMAR_WEB_PROCESS_OUT_OF_MEMORY), at
// once by the module's watch of each page process's memory from outside it,
// or by the engine's own memory monitor, which first frees what it can near
// the limit and ends a process that does not shrink below it. For the page
// processes started from now on: views made from now on, and pages loaded
// again in a new process.
void tovimar_web_set_page_memory_limit(size_t bytes);

// The visible part of the page drawn: ARGB32 pixels (0xAARRGGBB in native
// order), row by row from the top, `rowBytes` apart, valid during the call.
typedef void (*TovimarWebPixels)(void* user, int width, int height, int rowBytes, const unsigned char* pixels);
// 1 when the picture came within `timeout` seconds and went to `sink`.
int tovimar_web_snapshot(void* view, double timeout, TovimarWebPixels sink, void* user);

// Every signal of the engine's types that a view reaches (its own, its
// context's, and those of the objects they hand over), read from the engine
// as it runs, one a line: "Type::signal<TAB>state<TAB>why", the state one of
// "handled" (the module answers it), "harmless" (left alone, and why that is
// harmless), "undecided" (neither: what the engine does of itself is nobody's
// decision), or "not in the engine" (the module's list names a signal the
// engine does not have).
char* tovimar_web_engine_defaults(void* view);

void tovimar_web_free(char* text);

}  // extern "C"
