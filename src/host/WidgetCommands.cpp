// Scenario commands for the widgets of the screen in front: tapping a table row
// (or a collection item), typing into the focused field or search bar, the
// keyboard's return and search keys, swipes, a long press, and a link followed
// in the front screen's web view.

#include <cstdlib>
#include <string>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/WebView.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

// The current environment's run loop; longpress advances it to hold the finger down.
platform::RunLoop& loop() { return platform::Environment::current().runLoop(); }

// The key window's first responder, or null when no window is key. type, key and typingTarget
// branch on its dynamic type.
View* focusedView() {
    Window* window = Application::shared().keyWindow();
    return window ? window->firstResponder() : nullptr;
}

// The row's picture (an image view with a tap recogniser) is tapped.
bool tapRowImage(Scenario& s, TableView& table, const IndexPath& path) {
    // Bounds are checked before scrolling, so a row past the end fails with a message instead of
    // being scrolled to.
    if (path.section >= table.numberOfSections() || path.row >= table.numberOfRowsInSection(path.section)) {
        s.fail("the table has no row " + path.toString());
        return false;
    }
    // Scrolled to the middle without animation so the row's cell is on screen before its
    // recognisers are looked up.
    table.scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
    auto cell = table.cellForRowAtIndexPath(path);
    // Only a tap recogniser whose view is an ImageView counts, and the first whose tap() returns
    // true ends the search. A picture that refuses taps falls through to the failure.
    if (cell)
        for (const auto& recognizer : visibleRecognizers(*cell, "Tap"))
            if (dynamic_cast<ImageView*>(recognizer->view()) && static_cast<TapGestureRecognizer&>(*recognizer).tap()) {
                settle();
                return true;
            }
    s.fail("row " + path.toString() + " has no picture to tap");
    return false;
}

bool row(Scenario& s, const Arguments& args) {
    settle();
    // "row 3 image" gives two words with 'image' second. Any other second word, or more than two
    // words, fails the check below.
    bool image = args.size() == 2 && args[1] == "image";
    auto parsed = parseIndexPath(args[0]);
    if ((args.size() != 1 && !image) || !parsed) {
        s.fail("row needs a row number (N, or SECTION.N), and 'image' to tap the row's picture");
        return false;
    }
    const IndexPath path = *parsed;
    // The picture form needs a table; a collection has no image variant.
    if (image) {
        auto* table = findOnScreen<TableView>();
        if (!table) {
            s.fail("no table is shown");
            return false;
        }
        return tapRowImage(s, *table, path);
    }
    // A table on screen is preferred; a collection is tried only when no table is found.
    if (auto* table = findOnScreen<TableView>()) {
        if (!table->tapRow(path)) {
            // Tells a row that exists but refused the tap from one out of range, only for the
            // message.
            bool exists = path.row >= 0 && path.row < table->numberOfRowsInSection(path.section);
            s.fail(exists ? "row " + path.toString() + " of the table takes no touches"
                          : "the table has no row " + path.toString() + " to tap");
            return false;
        }
    } else if (auto* grid = findOnScreen<CollectionView>()) {
        if (!grid->tapItem(path)) {
            s.fail("the collection has no item " + path.toString() + " to tap");
            return false;
        }
    } else {
        s.fail("no table is shown");
        return false;
    }
    // Settling after the tap lets what the tap starts finish before the next line is read.
    settle();
    return true;
}

// The field `type TEXT` fills: the top alert's first field, else the focused
// field (none for a search bar or nothing).
TextField* typingTarget() {
    // Follows the same order as type() so that echoedLine judges the field that will actually get
    // the text; a search bar is not returned.
    auto alert = Application::shared().topAlert();
    if (auto alertField = alert ? alert->textFieldAtIndex(0) : nullptr) return alertField.get();
    return dynamic_cast<TextField*>(focusedView());
}

// `type alert LOGIN PASSWORD`: a login alert's two fields.
bool typeIntoLoginAlert(Scenario& s, const Arguments& args) {
    // Both fields must exist, so an alert with a single field fails as "no login alert".
    auto alert = Application::shared().topAlert();
    auto login = alert ? alert->textFieldAtIndex(0) : nullptr;
    auto password = alert ? alert->textFieldAtIndex(1) : nullptr;
    if (!login || !password) {
        s.fail("no login alert is shown");
        return false;
    }
    // Both words are typed as given; echoedLine replaces the password with <secret> in the echo.
    login->type(args[1]);
    password->type(args[2]);
    settle();
    return true;
}

bool type(Scenario& s, const Arguments& args) {
    settle();
    // Exactly three words starting with "alert" select the login form. "type alert hello" has two
    // words and is typed as ordinary text.
    if (args.size() == 3 && args[0] == "alert") return typeIntoLoginAlert(s, args);
    // The whole argument text, so the spaces between words are kept in what is typed.
    const std::string text = args.text();
    View* focused = focusedView();
    // An alert that asks for text takes the typing while it is shown.
    auto alert = Application::shared().topAlert();
    // The alert's first field wins over the focused view, even when a field behind the alert has
    // the focus.
    if (auto alertField = alert ? alert->textFieldAtIndex(0) : nullptr) {
        alertField->type(text);
    } else if (auto* field = dynamic_cast<TextField*>(focused)) {
        field->type(text);
    } else if (auto* bar = dynamic_cast<SearchBar*>(focused)) {
        bar->type(text);
    } else {
        s.fail("no text field or search bar has the focus");
        return false;
    }
    settle();
    return true;
}

bool key(Scenario& s, const Arguments& args) {
    settle();
    const std::string name = args.text();
    // The name is only checked, not matched to the target: either name presses a text field's
    // return key or a search bar's search key.
    if (name != "return" && name != "search") {
        s.fail("key needs return or search");
        return false;
    }
    View* focused = focusedView();
    if (auto* field = dynamic_cast<TextField*>(focused)) {
        field->pressReturn();
    } else if (auto* bar = dynamic_cast<SearchBar*>(focused)) {
        bar->pressSearch();  // the search bar's return key is its search key
    } else {
        s.fail("no text field or search bar has the focus");
        return false;
    }
    settle();
    return true;
}

bool swipe(Scenario& s, const Arguments& args) {
    settle();
    const std::string way = args.text();
    // 0 stands for an unknown word, which the check below rejects.
    unsigned direction = way == "left"    ? swipe_direction::Left
                         : way == "right" ? swipe_direction::Right
                         : way == "up"    ? swipe_direction::Up
                         : way == "down"  ? swipe_direction::Down
                                          : 0;
    if (!direction) {
        s.fail("swipe needs left, right, up or down");
        return false;
    }
    bool done = false;
    if (Window* window = Application::shared().keyWindow()) {
        // Each visible swipe recogniser of the key window is offered the direction until one
        // accepts it.
        for (auto& r : visibleRecognizers(*window, "Swipe"))
            if (static_cast<SwipeGestureRecognizer&>(*r).swipe(direction)) {
                done = true;
                break;
            }
    }
    if (!done) {
        // A paging scroll view turns one page: a left swipe shows the next page.
        auto* pager = findOnScreen<ScrollView>([](ScrollView& v) { return v.pagingEnabled && v.scrollEnabled; });
        if (pager) {
            // One page is the frame's size. On a 320-wide pager at x 640, a left swipe drags to
            // 960 and a right swipe to 320. The result of drag decides whether the swipe counts.
            Point o = pager->contentOffset();
            double w = pager->frame().width(), h = pager->frame().height();
            if (direction == swipe_direction::Left) o.x += w;
            if (direction == swipe_direction::Right) o.x -= w;
            if (direction == swipe_direction::Up) o.y += h;
            if (direction == swipe_direction::Down) o.y -= h;
            done = pager->drag(o);
        }
    }
    if (!done) {
        s.fail("nothing on screen takes a swipe " + shownInError(way));
        return false;
    }
    settle();
    return true;
}

bool longpress(Scenario& s, const Arguments&) {
    settle();
    Window* window = Application::shared().keyWindow();
    // An empty list when no window is key, so both cases fail the same way.
    auto found = window ? visibleRecognizers(*window, "LongPress") : std::vector<std::shared_ptr<GestureRecognizer>>{};
    if (found.empty()) {
        s.fail("nothing on screen takes a long press");
        return false;
    }
    // Only the first recogniser found is pressed. The static cast relies on the "LongPress" filter
    // returning long-press recognisers.
    auto press = std::static_pointer_cast<LongPressGestureRecognizer>(found.front());
    press->pressDown();
    // The finger stays down as long as the press needs, then comes up.
    loop().advance(press->minimumPressDuration);
    press->release();
    settle();
    return true;
}

// The web view of the screen in front, or a failed line.
WebView* frontWebView(Scenario& s) {
    // Fails the line itself, so callers only return false on null.
    auto* view = findOnScreen<WebView>();
    if (!view) s.fail("the screen in front shows no web view");
    return view;
}

bool web(Scenario& s, const Arguments& args) {
    settle();
    if (args.empty()) {
        s.fail("web needs a URL");
        return false;
    }
    WebView* view = frontWebView(s);
    if (!view) return false;
    // Sent as a clicked link so the app decides as it would for a user's tap. A refusal is
    // printed, but the line still passes.
    bool allowed = view->navigate(args.text(), NavigationType::LinkClicked);
    s.out() << "  navigation " << (allowed ? "allowed" : "refused") << "\n";
    settle();
    return true;
}

bool js(Scenario& s, const Arguments& args) {
    settle();
    if (args.empty()) {
        s.fail("js needs a script");
        return false;
    }
    WebView* view = frontWebView(s);
    if (!view) return false;
    // Checked first, so a page whose process was ended fails the line instead of running the
    // script.
    if (view->pageEnded()) {
        s.fail("the web view in front has no page to run the script in: its page's process was ended");
        return false;
    }
    ScriptOutcome outcome = view->runPageScript(args.text());
    // The error text has its control characters escaped, and the answer is quoted so empty or
    // blank answers stay visible.
    if (outcome.error)
        s.out() << "  script error: " << platform::escapeControlCharacters(*outcome.error) << "\n";
    else
        s.out() << "  answer " << platform::quoteText(outcome.value) << "\n";
    settle();
    return true;
}

bool click(Scenario& s, const Arguments& args) {
    settle();
    if (args.empty()) {
        s.fail("click needs a CSS selector");
        return false;
    }
    // The element is looked for in the pages on screen, the topmost first (a
    // banner's page may lie over a part of the main page).
    std::vector<WebView*> views;
    if (Window* window = Application::shared().keyWindow()) collectTopmost<WebView>(*window, views);
    if (views.empty()) {
        s.fail("the screen in front shows no web view");
        return false;
    }
    WebView* clicked = nullptr;
    // The count is taken for each view just before its click, so after the loop it belongs to the
    // clicked view, and only later navigations are printed.
    std::size_t before = 0;
    for (WebView* view : views) {
        before = view->pageNavigationCount();
        if (view->clickElement(args.text())) {
            clicked = view;
            break;
        }
    }
    if (!clicked) {
        // When the front view's engine does not run pages, the message adds that only links are
        // followed.
        s.fail("no page on screen has an element '" + shownInError(args.text()) + "'" +
               (views.front()->engine()->runsPages()
                    ? ""
                    : " that is a link (the recording engine follows <a href> links)"));
        return false;
    }
    // The view is held only weakly across settle(), and its navigations are read only if it is
    // still alive afterwards.
    std::weak_ptr<platform::ui::View> keep = clicked->weak_from_this();
    settle();
    // What the tap made the page ask for, and what the app decided: a command by
    // its name only (its payload may carry a card number or a password), a page by its address.
    if (auto alive = keep.lock()) {
        auto& env = platform::Environment::current();
        for (const auto& n : clicked->pageNavigationsSince(before)) {
            auto url = platform::Url::parse(n.url);
            // Web, file and about addresses count as pages and are printed whole. For any other
            // address only its scheme and colon are printed, and an address that does not parse is
            // printed as given.
            bool page = url && (url->isWebUrl() || url->isFileUrl() || platform::asciiLower(url->scheme()) == "about");
            std::string shown = page || !url ? n.url : url->scheme() + ":";
            s.out() << "  navigation " << shortenPaths(shown, env.bundle().root().string(), env.sandbox().home().string())
                    << " " << (n.allowed ? "allowed" : "refused") << "\n";
        }
    }
    return true;
}

}  // namespace

// Gives the line to echo. Only type lines change: a login alert always hides its password, and
// other text is hidden when typingTarget's field has secure entry, so "type hunter2" into a
// password field echoes "type <secret>".
std::string echoedLine(const std::string& name, const Arguments& args, const std::string& line) {
    if (name != "type") return line;
    if (args.size() == 3 && args[0] == "alert") return "type alert " + args[1] + " <secret>";
    TextField* field = typingTarget();
    return field && field->secureTextEntry ? "type <secret>" : line;
}

namespace {

// This file's commands, each with its name, its help line and its handler.
const HostCommands registration{
    {"row", "row N | row SECTION.N [image]  tap a row of the table in front (or its picture), or a collection item",
     &row},
    {"type",
     "type TEXT | type alert LOGIN PASSWORD  the top alert's text field, else the focused field or search bar, gets "
     "TEXT; or a login alert's two fields (the password never printed)",
     &type},
    {"key", "key return|search         the keyboard's return or search key", &key},
    {"swipe", "swipe left|right|up|down  a swipe on the screen in front", &swipe},
    {"longpress", "longpress                 a long press on the screen in front", &longpress},
    {"web", "web URL                   the web view of the screen in front follows a link to URL", &web},
    {"js",
     "js SCRIPT                 the page in front runs SCRIPT; its answer (or its error) is printed (the recording "
     "engine answers from 'answer' lines); a script that does not end within web.scriptTimeoutSeconds (10 s) is "
     "stopped, a page that still does not answer is ended and loaded again, and one that hangs again is left ended "
     "(a js line on it fails)",
     &js},
    {"click",
     "click SELECTOR            a user taps the element the CSS selector names in the page in front (the topmost "
     "page on screen that has it); the navigations it starts are printed with the app's decision (the recording "
     "engine follows <a href> links)",
     &click},
};

}  // namespace

}  // namespace tovimar::host
