#pragma once
// The web view: loads requests, HTML and files; asks its delegate before every
// navigation; reports start, finish and failure on the run loop; keeps a
// back/forward history; evaluates scripts. The engine behind it (WebEngine.h)
// is the one the settings choose: the recording one, whose script answers come
// from the environment's ScriptResponder (RecordingWebEngine.h), or a live
// engine that runs the pages (LiveWebEngine.h); the web view's users never
// know which.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Recorder.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebEngine.h"

namespace platform::ui {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
const char* navigationTypeName(NavigationType t);

class WebView;

// The native end of a message bridge attached to a web view
// (WebViewMessageBridge.h): it receives each message a page sends, with the
// page's reply function.
class MessageBridgeEndpoint {
public:
    virtual ~MessageBridgeEndpoint() = default;
    virtual void receive(WebView& webView, const std::optional<std::string>& message,
                         std::function<void(const std::string&)> reply) = 0;
};

// A method of a script object, called by the page with one argument (none when
// the page passes nothing).
using ScriptMethod = std::function<void(const std::optional<std::string>& argument)>;
// A native object bound as a global of a page's script context: its methods by name.
using ScriptObject = std::map<std::string, ScriptMethod>;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request, NavigationType type) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) {}
};

class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    std::string kind() const override { return "WebView"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;
    void setBounds(const Rect& r) override;

    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    void clearDelegate() { delegate_.reset(); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // Loads: the delegate is asked first (navigation type Other); when it allows
    // the load, start and then finish or failure follow on the run loop. A
    // load cut short by a newer one after its start fails with the cancelled
    // error (url_error::Cancelled) just after the newer one's start.
    void loadRequest(const URLRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<Url>& baseUrl = std::nullopt);
    // Loads HTML the app trusts as a page of its own (its code page), as
    // loadHTMLString without a base address: the view shows "about:blank". A
    // live engine runs it as a page of files in an empty folder of its own,
    // which it reads nothing from, so that it may send the commands kept for
    // pages of files (reserveSchemesForFilePages) and keeps web storage of its own.
    void loadAppHTMLString(const std::string& html);
    // Loads bytes the app holds, of `mimeType` in `textEncodingName`, as a page
    // whose relative links resolve against `baseUrl` (the delegate is asked
    // with that address, or "about:blank" without one).
    void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                  const std::optional<Url>& baseUrl);
    // The type and text encoding of the data last loaded with loadData.
    const std::string& dataMimeType() const { return dataMimeType_; }
    const std::string& dataTextEncodingName() const { return dataEncoding_; }
    // Stops everything under way: the load, and what the engine has decided
    // and not yet started. Nothing of it is reported afterwards, not even its
    // end; the view shows the page it showed.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return load_.state != Load::State::Idle; }
    // The request of the page shown (or being loaded): with a live engine, the
    // address the engine shows.
    const URLRequest& request() const { return request_; }
    std::string currentUrl() const { return request_.urlString; }
    // The page's HTML: what the app loaded as text, or what the recording
    // engine read; a page a live engine fetched or navigated to has none.
    const std::string& content() const { return content_; }

    // Page-initiated navigation (a link followed, a form sent, script setting the
    // location): asks the delegate with `type` and loads when allowed. Returns the
    // delegate's answer (true without a delegate).
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked);

    // Evaluates a script: recorded (its secret pieces masked) as the app's page
    // call, answered by the page (a live engine; an error the page raises is
    // recorded as "script-error") or by the ScriptResponder. A page that runs
    // exists only once the view's first load has ended: a call made while that
    // load is under way answers "" and reaches the page then, before the
    // delegate hears of the end. So does a call that meets a page that does
    // not answer, whose process the engine ends and which the view loads again
    // (ScriptOutcome::pageLoadedAgain), with the calls made until that load ends.
    std::string stringByEvaluatingJavaScriptFromString(const MarkedText& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }
    // A script the page runs by itself (the host's `js`): not the app's page
    // call, so not recorded; the answer or the page's error comes back.
    ScriptOutcome runPageScript(const std::string& script);
    // Whether the view has no page: its process was ended and nothing loaded since (WebEngine::pageEnded).
    bool pageEnded() const;

    // A user taps the element that `selector` (CSS) names in the page; its
    // default action follows. The recording engine follows the page's links
    // (an <a href> it finds in the page's HTML) as a link tap. False when the
    // page has no such element.
    bool clickElement(const std::string& selector);

    // Script objects bound as globals of the page shown now. A binding belongs
    // to that page: it goes when the next load of the view starts (the page
    // that loads then, and the one it ends at, start with none).
    void setScriptObject(const std::string& name, ScriptObject object);
    bool hasScriptObject(const std::string& name) const { return scriptObjects_.count(name) != 0; }
    // The page calls `name.method(argument)`; false when the page has no such
    // object or method. The argument is the page's text: cut as a bridge
    // message is (`cut`: the page's side cut it already).
    bool callScriptObject(const std::string& name, const std::string& method,
                          const std::optional<std::string>& argument, bool cut = false);

    // The message bridge attached to this view (the newest one); the page sends
    // through it. Sending returns false when no bridge is attached; the reply
    // the page's reply function receives is recorded as "bridge-reply".
    void attachMessageBridge(std::weak_ptr<MessageBridgeEndpoint> bridge) { bridge_ = std::move(bridge); }
    bool sendBridgeMessage(const std::optional<std::string>& message);

    ScrollView& scrollView() { return *scrollView_; }
    bool scalesPageToFit = false;
    bool allowsInlineMediaPlayback = false;
    bool mediaPlaybackRequiresUserAction = true;
    bool keyboardDisplayRequiresUserAction = true;
    bool opaque = true;
    std::uint32_t dataDetectorTypes = 0;

    // The engine this view runs on (made when the view is, as the settings say).
    const std::shared_ptr<WebEngine>& engine() const { return engine_; }

    // What the view keeps of its pages' past (finished loads, the pages'
    // navigations, the back and forward lists) is the latest this many of
    // each: a page that navigates in a loop costs the app a fixed amount.
    static constexpr std::size_t kKeptHistory = 100;
    // The latest loads finished (addresses), for tests.
    const std::deque<std::string>& loadHistory() const { return loads_; }
    // The latest navigations the page started itself (links, forms, script)
    // and whether each was allowed, for the host and tests.
    struct PageNavigation {
        std::string url;
        NavigationType type = NavigationType::Other;
        bool allowed = false;
    };
    const std::deque<PageNavigation>& pageNavigations() const { return pageNavigations_; }
    // How many navigations the page has started since the view was made, and
    // those of them after the first `count` that are still kept.
    std::size_t pageNavigationCount() const { return pageNavigationCount_; }
    std::vector<PageNavigation> pageNavigationsSince(std::size_t count) const;

    // ---- Engine events: what the engine reports about its loads and the page ----
    // Whether `generation` is still the view's current load.
    bool isCurrentLoad(std::uint64_t generation) const { return generation == load_.generation && isLoading(); }
    // Whether the load under way is the page loaded again (engineLoadPageAgain), not one the app asked for.
    bool isLoadingPageAgain() const { return isLoading() && load_.asked && load_.asked->again; }
    void engineDidStartLoad(std::uint64_t generation);
    // The load ended; `shown` is the request the page now shows (a live engine
    // gives the address it ended at).
    void engineDidFinishLoad(std::uint64_t generation, const URLRequest& shown, const WebLoadResult& result);
    // A navigation the page started itself (or a redirect, or a frame): the
    // delegate decides; recorded in pageNavigations.
    bool engineShouldStartLoad(const URLRequest& request, NavigationType type);
    // A main-frame load the page started itself has begun: the view's new
    // current load, whose generation is returned.
    std::uint64_t enginePageLoadStarted(const URLRequest& request);
    // The address the page shows changed without a load (a fragment, the
    // page's own history); `request` is what the engine shows now.
    void engineShows(const URLRequest& request);
    // The page's console line, an error the page raised, a message it sent
    // through the bridge (`replyId` names the page's reply function). The
    // texts of the page in them are bounded (PageMessages.h): the engine cuts
    // a console line and an error's own texts; the view cuts a bridge message
    // and records that it did. `cut`: the page's side cut the text already.
    void engineConsole(const std::string& line);
    void engineScriptError(const std::string& text);
    void engineBridgeMessage(const std::optional<std::string>& message, std::uint64_t replyId, bool cut = false);
    // The page sent `count` messages past the rate it may send (dropped).
    void engineDroppedMessages(std::uint64_t count);
    // Frames of the page (none of the app's own documents) showed `count`
    // dialogs past that rate, answered in the page without reaching the app.
    void engineAnsweredFrameDialogs(std::uint64_t count);
    // The page sent `count` texts the app would keep (console lines, errors,
    // alerts) past the view's budget for them (dropped).
    void engineDroppedPageTexts(std::uint64_t count);
    // The page or a frame in it started `navigations` navigations past the
    // rate it may (refused without asking the delegate), and moved within
    // itself `moves` times past it (the view shows only where it moved last).
    void engineDroppedNavigations(std::uint64_t navigations, std::uint64_t moves);
    // The page or a frame in it repeated requests the engine refused (to
    // print, a new window, ...) past the line a second said of them: `count`
    // more were refused.
    void engineDroppedRefusals(std::uint64_t count);
    // The app's own page started a navigation to `url` past the rate it may
    // (refused without asking the delegate): said with the address it went to.
    void engineRefusedNavigation(const std::string& url);
    // The page or a frame in it started a download of `url`: the engine saved nothing.
    void engineRefusedDownload(const std::string& url);
    // The page or a frame in it asked for a window of the engine's own (to
    // print, to choose a file, ...; `what` says which): nothing was shown.
    void engineRefusedRequest(const std::string& what);
    // A frame of the page ran a script past the script limit and was taken
    // out of the page; `text` names it and says so.
    void engineFrameTakenOut(const std::string& text);
    // The page's process ended (it hung, crashed, or went past its memory
    // limit); `text` says why and what followed.
    void enginePageEnded(const std::string& text);
    // Loads the page shown again, as it was loaded, after its process was
    // ended; when it does not, what it says instead (no page shown, or the
    // answer to a form, which is not sent again unasked). The app's page calls
    // made meanwhile wait for it (Load::Calls::HeldForPageAgain).
    std::optional<std::string> engineLoadPageAgain();
    // A token that expires with the view, for engine work that may outlive it.
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    // The name used in transcripts: the identifier, or "WebView".
    std::string transcriptName() const;

private:
    // How a finished load changes the back/forward history.
    enum class HistoryStep { Push, Back, Forward, Replace };
    // The view's load, in one place: the table in docs/architecture.md ("The
    // live web engine", a load's state) says who sets and clears each field.
    struct Load {
        // The load under way: none; asked of the engine, its start not yet
        // told to the delegate; started (the delegate heard it).
        enum class State { Idle, Asked, Started };
        // Where the app's page calls go: held for the view's first page (a page
        // that runs exists once its first load ends), made, or held for the
        // page loaded again after it hung (until that load ends).
        enum class Calls { HeldForFirstPage, Made, HeldForPageAgain };
        State state = State::Idle;
        // Names the load under way (the latest asked for); an engine's report of an older one is dropped.
        std::uint64_t generation = 0;
        // How its end changes the history.
        HistoryStep step = HistoryStep::Push;
        // The load the app asked for last (its HTML, when the app gave it as
        // text, is the page's while the page is that load), and how the page
        // shown is loaded again (engineLoadPageAgain): the load that showed it, or its address.
        std::optional<EngineLoad> asked;
        std::optional<EngineLoad> shown;
        // The app's load that its page's process ended as it loaded (the
        // first page, say, which shows nothing yet): the page to load again
        // rather than the one shown before, until a load ends or starts.
        std::optional<EngineLoad> cutByProcessEnd;
        // A started load that a newer one cut short: it fails once the newer one starts.
        std::optional<URLRequest> cutShort;
        Calls calls = Calls::HeldForFirstPage;
        std::vector<MarkedText> heldCalls;
    };
    void startLoad(EngineLoad load, HistoryStep step);
    void loadHTML(const std::string& html, const std::optional<Url>& baseUrl, bool appPage);
    void moveInHistory(int offset);
    // Before a newer load: keeps the one under way to fail once the newer one starts.
    void noteCutShort();
    // Whether the app's page calls wait now (Load::Calls).
    bool callsWait() const;
    // Records that `count` of the page's `what` went past its message rate.
    void tellPastTheMessageRate(std::uint64_t count, const char* what);
    // The load that shows the page to load again after its process was ended:
    // the app's load the end cut short, or the one that showed the page shown.
    const std::optional<EngineLoad>& loadToLoadAgain() const;
    // Why the page cannot be loaded again after its process was ended; nothing when it can.
    std::optional<std::string> whyNotLoadedAgain() const;
    // How the page that load `generation` of `request` shows now is loaded again.
    std::optional<EngineLoad> loadShowing(std::uint64_t generation, const URLRequest& request) const;
    // Records a failed load and tells the delegate.
    void reportFailure(const URLRequest& request, const Error& error);
    // The app's page calls held for the first page, made now.
    void runHeldCalls();
    // Asks the delegate; false when it refuses (or when this view died meanwhile).
    bool allowed(const URLRequest& request, NavigationType type);
    // A text of the page that reaches the app (`what` it is), cut at the
    // page's text limit; a cut is recorded.
    std::optional<std::string> boundedPageText(const std::optional<std::string>& text, bool cut,
                                               const std::string& what) const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebEngine> engine_;
    std::shared_ptr<ScrollView> scrollView_;
    URLRequest request_;
    // The page last loaded completely (what the history moves from).
    std::optional<URLRequest> shown_;
    std::string content_;
    Load load_;
    std::deque<URLRequest> back_;
    std::deque<URLRequest> forward_;
    std::vector<std::string> scripts_;
    std::deque<std::string> loads_;
    std::deque<PageNavigation> pageNavigations_;
    std::size_t pageNavigationCount_ = 0;
    std::map<std::string, ScriptObject> scriptObjects_;
    std::weak_ptr<MessageBridgeEndpoint> bridge_;
    std::string dataMimeType_;
    std::string dataEncoding_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
