#include "platform/ui/webkit/Navigations.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/ui/WebKitModule.h"

namespace platform::ui::webkit {

bool Allowance::take(Micros now, double perSecond, double burstSeconds, Micros* wait) {
    const double most = std::max(1.0, perSecond * burstSeconds);
    left = counted ? std::min(most, left + static_cast<double>(now - at) * perSecond / 1e6) : most;
    counted = true;
    at = now;
    if (left >= 1) {
        left -= 1;
        return true;
    }
    if (wait) *wait = static_cast<Micros>((1 - left) * 1e6 / perSecond);
    return false;
}

const char* stateName(NavigationState state) {
    switch (state) {
        case NavigationState::AskedByApp: return "asked by the app";
        case NavigationState::AwaitingAnswer: return "awaiting the app's answer";
        case NavigationState::Ahead: return "ahead";
        case NavigationState::Started: return "started";
        case NavigationState::CutShort: return "cut short";
        case NavigationState::WentOnWithoutThePage: return "gone on without the page";
        case NavigationState::Moved: return "moved";
        case NavigationState::AwaitingWhichFrame: return "awaiting which frame asked";
        case NavigationState::Committed: return "committed";
        case NavigationState::Ended: return "ended";
    }
    return "?";
}

namespace {

Effect effect(Effect::Kind kind, bool flag = false) { return Effect{.kind = kind, .flag = flag}; }

Effect loadEffect(int event, const std::string& uri) {
    return Effect{.kind = Effect::Kind::ReportLoad, .event = event, .uri = uri};
}

std::string_view withoutFragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// Whether `uri` is an https address (its scheme in any case).
bool httpsAddress(std::string_view uri) {
    constexpr std::string_view kScheme = "https:";
    if (uri.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if ((uri[i] | 0x20) != kScheme[i]) return false;
    return true;
}

// Whether the followed navigation is ahead of the page shown: asked for, or
// allowed, and not yet committed, in the engine view the page is in (only the
// caller's load and the user's tap are). A navigation of the page's would end
// it there (the engine drops or cancels a main frame's navigation that has not
// committed for a newer one, even one it then refuses). The caller's load is
// ahead from the moment it asks for it (at a known address); the user's tap
// once allowed.
bool aheadOfThePage(const Navigation& n) {
    switch (n.state) {
        case NavigationState::AskedByApp: return n.origin == Origin::App && !n.uri.empty();
        case NavigationState::Ahead:
        case NavigationState::Started:
        case NavigationState::CutShort: return true;
        default: return false;
    }
}

}  // namespace

Effects Navigations::actionBegins(bool tap) {
    evaluating_ = true;
    tap_ = tap;
    actionEndsBy_ = 0;
    ++actions_;
    navigationSinceAction_ = false;
    // What the page's process asked for before it begins the caller's script
    // comes before the mark's answer, and is of the actions before.
    return Effects{Effect{.kind = Effect::Kind::MarkAction, .roundTrip = actions_}};
}

void Navigations::actionReached(std::uint64_t action) {
    // The marks answer in the order they were asked.
    pageAction_ = action;
}

Effects Navigations::actionEnds() {
    Effects out;
    evaluating_ = false;
    // What the tap's handler started (a location it set, which the engine
    // goes to on its next task, with the gesture) comes before a round trip
    // asked now answers.
    if (tap_) actionEndsBy_ = roundTripAfterNow(out);
    return out;
}

bool Navigations::usersNavigation(const Decision& d) {
    return inAction() && d.gesture && (tap_ || d.linkOrForm) && !std::exchange(navigationSinceAction_, true);
}

bool Navigations::oneOutsideWindow(bool gesture, std::uint64_t action) {
    if (!gesture || std::find(windowsOpened_.begin(), windowsOpened_.end(), action) != windowsOpened_.end())
        return false;
    windowsOpened_.push_back(action);
    if (windowsOpened_.size() > 16) windowsOpened_.pop_front();
    return true;
}

bool Navigations::oneOutsideWindow(bool gesture, std::uint64_t action, const char* what, Effects& out) {
    if (oneOutsideWindow(gesture, action)) return true;
    out.push_back(Effect{.kind = Effect::Kind::Refused, .text = what});
    return false;
}

// ---- The caller ----

void Navigations::forget(Effects* out) {
    // A navigation moved here whose start the caller heard ends as a stopped load does.
    if (out && followed_ && followed_->startTold &&
        (followed_->state == NavigationState::Moved || followed_->state == NavigationState::WentOnWithoutThePage)) {
        out->push_back(Effect{.kind = Effect::Kind::ReportFailure,
                              .uri = followed_->uri,
                              .reason = TOVIMAR_WEB_CANCELLED,
                              .text = "stopped"});
        reportFinished(followed_->uri, *out);
    }
    followed_.reset();
}

Effects Navigations::appLoads(std::optional<std::string> uri, Navigation::Request request,
                              std::optional<std::string> postsTo) {
    Effects out;
    endTrustCheck(out);
    forget();
    stopped_ = false;
    lastAppLoad_ = ++appLoadsMade_;
    followed_ = Navigation{.origin = Origin::App,
                           .state = NavigationState::AskedByApp,
                           .asker = Asker::MainFrame,
                           .uri = uri.value_or(""),
                           .appLoad = lastAppLoad_};
    followed_->request = std::move(request);
    appAsked_.push_back(AppLoad{.number = lastAppLoad_, .uri = followed_->uri});
    if (postsTo) appAsked_.push_back(AppLoad{.number = ++appLoadsMade_, .uri = *postsTo, .post = true});
    while (appAsked_.size() > kMostAppLoadsAwaited) appAsked_.pop_front();
    return out;
}

Effects Navigations::appStops() {
    Effects out;
    endTrustCheck(out);
    forget(&out);
    // The engine may still ask about the loads the caller asked for before
    // the stop: they go nowhere, unasked. Until its next decision, a document
    // of another group that comes is of what the stop ended.
    for (AppLoad& load : appAsked_) load.stopped = true;
    stopped_ = true;
    return out;
}

std::optional<Navigations::AppLoad> Navigations::takeAppLoad(const Decision& d) {
    if (d.newWindow || d.redirect) return std::nullopt;
    // The engine asks about the caller's loads in the order they were asked
    // for: those before the one asked about now will not be.
    auto it = std::find_if(appAsked_.begin(), appAsked_.end(), [&](const AppLoad& load) {
        return (load.uri.empty() || load.uri == d.uri) && (!load.post || d.method == "POST");
    });
    if (it == appAsked_.end()) return std::nullopt;
    AppLoad found = *it;
    appAsked_.erase(appAsked_.begin(), std::next(it));
    return found;
}

// ---- Decisions ----

Effects Navigations::asked(const Decision& d, const PageShown& page, Micros now) {
    Effects out;
    auto& f = followed_;
    if (!d.newWindow) stopped_ = false;
    // The navigation the caller allowed in the engine view it goes on from, asked here again.
    if (!d.newWindow && f && f->decided && f->uri == d.uri &&
        (f->state == NavigationState::Moved || f->state == NavigationState::WentOnWithoutThePage)) {
        f->decided = false;
        out.push_back(effect(Effect::Kind::Use));
        return out;
    }
    // The engine's decision at the address of a load the caller asked for is
    // that load: put to the caller as its own, and, asked for before a stop,
    // refused unasked.
    const std::optional<AppLoad> appLoad = takeAppLoad(d);
    if (appLoad && appLoad->stopped) {
        out.push_back(effect(Effect::Kind::Ignore));
        return out;
    }
    const bool callerLoad = appLoad.has_value();
    // What the page (or the user in it) starts itself: not the caller's load, nor a redirect, which the network ends.
    const bool own = !callerLoad && !d.redirect;
    const bool pages = own && !d.newWindow;
    const bool users = own && usersNavigation(d);
    const bool tap = users && d.linkOrForm;
    if (pages && tap && f && f->origin == Origin::User &&
        (f->state == NavigationState::AwaitingAnswer || aheadOfThePage(*f))) {
        // The user's newer navigation takes the place of the user's earlier
        // tap, as the engine drops a navigation not yet decided, or not yet
        // committed, for a newer one: the earlier one's load, cut short for
        // it, ends as the engine said.
        if (f->state == NavigationState::CutShort && f->held) {
            out.push_back(Effect{.kind = Effect::Kind::ReportFailure,
                                 .uri = f->held->uri,
                                 .reason = f->held->reason,
                                 .text = f->held->message});
            if (f->held->finished) reportFinished(*f->held->finished, out);
        }
        f.reset();
    }
    if (pages && f && f->origin == Origin::User && f->state == NavigationState::AwaitingAnswer) {
        // The tap whose answer is awaited is cut short by the page's
        // navigation: the page's goes nowhere, and the tap's goes on without
        // the page if the caller allows it.
        f->cut = true;
        out.push_back(effect(Effect::Kind::Ignore));
        return out;
    }
    // The page's own navigation while the followed load is ahead of the page
    // may be its main frame's, which would end that load in the engine, or a
    // frame's, which leaves it alone. The engine cancels a started load before
    // it asks about a newer navigation of the main frame's to another document
    // (the load is cut short, or has gone on, by now): one that comes while the
    // load has started is a frame's, and the load goes on where it is. A move
    // within the page shown may still be the main frame's.
    if (pages && f && aheadOfThePage(*f) &&
        !(f->state == NavigationState::Started && !withinThePageShown(d.uri))) {
        out.push_back(effect(Effect::Kind::Ignore));
        if (f->state == NavigationState::Ahead) {
            // Allowed, its start still to come: the engine drops it for a
            // newer navigation of the main frame's (even one refused), not for
            // a frame's. With no start by the next round trip it was dropped,
            // and goes on without the page.
            if (!f->droppedUnlessStartedBy) f->droppedUnlessStartedBy = roundTripAfterNow(out);
            return out;
        }
        // Not yet asked about, started, or cut short: the page goes, and the
        // load goes on without it.
        const bool started = f->state == NavigationState::Started || f->state == NavigationState::CutShort;
        for (Effect& e : goOnWithoutThePage(started)) out.push_back(std::move(e));
        return out;
    }
    if (!d.newWindow && page.file && !d.shownByTheEngine && !d.reserved && (d.redirect || (pages && outsideFrame_))) {
        // The app's own page, and a way to another app's address that may be
        // a frame's: the engine's decision does not say which frame asked,
        // and a frame may not open another app as the page may. A redirect
        // may be any frame's (even one whose first request it ends, which
        // never shows a document); the page's own navigation is once the
        // page shows an outside frame (the page guard says so from that
        // frame's first request). The engine goes on with it; the main
        // frame's way there reports itself (its start and failure, or its
        // redirect, at the address), a frame's nothing: what the page's
        // process has not shown by the next round trip is a frame's. Until it
        // is known it is an outside frame's: what it costs is counted when its
        // frame is known, and no frame spends the page's allowance.
        Navigation n{.origin = users ? Origin::User : Origin::Page,
                     .state = NavigationState::AwaitingWhichFrame,
                     .asker = Asker::Unknown,
                     .uri = d.uri,
                     .method = d.method,
                     .type = d.type,
                     .gesture = d.gesture,
                     .redirect = d.redirect,
                     .action = pageAction_,
                     .number = ++otherAppsMade_,
                     .at = now};
        out.push_back(effect(Effect::Kind::Use));
        n.roundTrip = roundTripAfterNow(out);
        otherApps_.push_back(n);
        if (otherApps_.size() > kMostOtherAppsAwaited) otherApps_.pop_front();
        return out;
    }
    // What the page starts itself goes to the caller at the rate; the user's
    // navigation whatever the page spent. A frame's navigations have an
    // allowance of their own: in the app's own page with an outside frame,
    // what only a document of the app's files may ask for (a file, one of the
    // caller's commands) is the app's, anything else may be the outside
    // frame's. A navigation of the app's own page refused so is said with its
    // address; the others are counted.
    if (own && !users) {
        const bool framesMay = page.file && outsideFrame_ && !d.reserved && !d.fileAddress;
        if (!(framesMay ? frameNavigations_ : navigations_).take(now, perSecond_, kBurstSeconds)) {
            out.push_back(effect(Effect::Kind::Ignore));
            if (page.file && !framesMay)
                out.push_back(Effect{.kind = Effect::Kind::OwnNavigationRefused, .uri = d.uri});
            else
                out.push_back(effect(Effect::Kind::NavigationRefused));
            return out;
        }
    }
    if (d.newWindow) {
        // A new window: a web address goes to the system browser once an action; anything else opens nothing.
        if (d.webAddress && !oneOutsideWindow(d.gesture, pageAction_, kNewWindow, out)) {
            out.push_back(effect(Effect::Kind::Ignore));
            return out;
        }
    } else if (!callerLoad && !page.file && !d.shownByTheEngine &&
               !oneOutsideWindow(d.gesture, pageAction_, kAnotherApp, out)) {
        // An outside page's navigation (or its redirect) to another app's
        // address: as a new window, once for a user's action.
        out.push_back(effect(Effect::Kind::Ignore));
        return out;
    }
    if (callerLoad) {
        // The caller's latest load is followed from its answer on (an earlier
        // one the engine asks about still goes to the caller as its own, and
        // so does the post of a page it has post a form).
        if (f && f->origin == Origin::App && f->state == NavigationState::AskedByApp &&
            f->appLoad == appLoad->number) {
            f->state = NavigationState::AwaitingAnswer;
            f->decision = d.id;
        }
    } else if (tap && !d.newWindow && d.loadsAnotherPageOfTheGroup) {
        // The user's tap to another page: followed from now on.
        f = Navigation{.origin = Origin::User,
                       .state = NavigationState::AwaitingAnswer,
                       .uri = d.uri,
                       .method = d.method,
                       .type = d.type,
                       .gesture = d.gesture,
                       .decision = d.id,
                       .at = now};
        f->request.uri = d.uri;
    }
    out.push_back(Effect{.kind = Effect::Kind::AskCaller,
                         .flag = callerLoad,
                         .appLoad = callerLoad ? appLoad->number : 0});
    return out;
}

Effects Navigations::answered(std::uint64_t id, bool use) {
    Effects out;
    auto& f = followed_;
    if (!f || f->state != NavigationState::AwaitingAnswer || f->decision != id) {
        out.push_back(effect(use ? Effect::Kind::Use : Effect::Kind::Ignore));
        return out;
    }
    f->decision = 0;
    if (!use) {
        // Refused: it replaces nothing.
        out.push_back(effect(Effect::Kind::Ignore));
        f.reset();
        return out;
    }
    f->state = NavigationState::Ahead;
    f->decided = true;
    if (f->origin == Origin::User && f->cut) {
        // A navigation of the page's came meanwhile, for which the engine
        // dropped the tap's (its main frame's) or not (a frame's): the tap
        // goes on without the page at once, and not here as well.
        out.push_back(effect(Effect::Kind::Ignore));
        for (Effect& e : goOnWithoutThePage(false)) out.push_back(std::move(e));
        return out;
    }
    out.push_back(effect(Effect::Kind::Use));
    // The page's process starts what was allowed in order: the next load
    // that starts in this engine view is the tap's.
    if (f->origin == Origin::User) f->startsNext = true;
    return out;
}

Effects Navigations::goOnWithoutThePage(bool started) {
    Effects out;
    auto& f = followed_;
    if (!f) return out;
    // The load whose failure waits for its check ends first (a new engine view: something newer).
    endTrustCheck(out);
    // A new engine view: nothing of the old one's loads.
    out.push_back(Effect{.kind = Effect::Kind::GoOnWithoutThePage, .flag = started, .navigation = *f});
    Navigation going = *f;
    for (Effect& e : engineViewReplaced()) out.push_back(std::move(e));
    // Decided already, it goes ahead there unasked; not yet (the caller's
    // load the engine has still to ask about), it is asked there as the
    // caller's load.
    going.state = going.decided ? NavigationState::WentOnWithoutThePage : NavigationState::AskedByApp;
    going.startTold = started;
    f = going;
    if (started) underWay_ = true;
    return out;
}

// ---- The main frame's load ----

void Navigations::tellHeldStart(Effects& out) {
    if (!std::exchange(heldStart_, false)) return;
    startNow(heldUri_, out);
    // It was another load's: what answered meanwhile is a frame's.
    resolveFrames(out);
}

Effects Navigations::started(const std::string& uri, Micros now) {
    Effects out;
    auto& f = followed_;
    // The navigation that went on in this engine view: its start was told from the old one.
    if (f && std::exchange(f->startTold, false)) {
        underWay_ = startedSinceBusy_ = true;
        return out;
    }
    // Navigations to another app's address awaiting their frame: this start
    // may be the main frame's way to one (the engine does not say where the
    // main frame goes as it starts), and it is held until another event of
    // the main frame's says whose it is (the engine is busy with it meanwhile).
    hidden_ = false;
    tellHeldStart(out);
    for (Effect& e : late(now)) out.push_back(std::move(e));
    if (!otherApps_.empty()) {
        heldStart_ = startedSinceBusy_ = true;
        heldUri_ = uri;
        return out;
    }
    startNow(uri, out);
    return out;
}

void Navigations::startNow(const std::string& uri, Effects& out) {
    auto& f = followed_;
    // The followed load starts at its address, the tap's as the next load.
    if (f && (f->state == NavigationState::Ahead || f->state == NavigationState::AskedByApp) &&
        (f->startsNext || (!uri.empty() && f->uri == uri)))
        f->state = NavigationState::Started;
    if (f) f->startsNext = false;
    // The loads asked for before a stop that the engine did not ask about by now never will be.
    std::erase_if(appAsked_, [](const AppLoad& load) { return load.stopped; });
    // A newer load comes after the end of the one whose failure is checked.
    endTrustCheck(out);
    underWay_ = startedSinceBusy_ = true;
    out.push_back(loadEffect(TOVIMAR_WEB_STARTED, uri));
}

Effects Navigations::redirected(const std::string& uri) {
    Effects out;
    // The main frame's way to another app's address, which the redirect
    // shows: the page's own (its start was told), put to the caller now.
    if (auto n = takeAwaited(uri)) {
        tellHeldStart(out);
        putOtherApp(*n, true, out);
        otherAppsLeft(out);
    } else {
        tellHeldStart(out);
    }
    // The followed load follows its redirects.
    if (followed_ && followed_->state == NavigationState::Started) followed_->uri = uri;
    out.push_back(loadEffect(TOVIMAR_WEB_REDIRECTED, uri));
    return out;
}

Effects Navigations::committed(const std::string& uri) {
    Effects out;
    tellHeldStart(out);
    // Its commit ends the followed load's way ahead.
    if (followed_ && (followed_->state == NavigationState::Started ||
                      followed_->state == NavigationState::WentOnWithoutThePage ||
                      followed_->state == NavigationState::Moved))
        followed_->state = NavigationState::Committed;
    outsideFrame_ = false;
    out.push_back(loadEffect(TOVIMAR_WEB_COMMITTED, uri));
    return out;
}

Effects Navigations::finished(const std::string& uri) {
    Effects out;
    // The main frame's way to another app's address ends hidden (after its
    // failure, which put it to the caller and resolved what could be).
    if (hidden_) {
        hidden_ = false;
        underWay_ = false;
        return out;
    }
    // The end of the load cut short comes with its failure, held with it.
    if (followed_ && followed_->state == NavigationState::CutShort && followed_->held &&
        !followed_->held->finished) {
        followed_->held->finished = uri;
        return out;
    }
    tellHeldStart(out);
    underWay_ = false;
    shownUri_ = uri;
    if (followed_ && followed_->state == NavigationState::Committed) followed_->state = NavigationState::Ended;
    reportFinished(uri, out);
    return out;
}

Effects Navigations::failed(const std::string& uri, bool cancelled, int reason, const std::string& message,
                            bool transportCancelled) {
    Effects out;
    // The main frame's way to another app's address: its failure at that
    // address (the engine shows no such address) says whose it was.
    if (auto n = takeAwaited(uri)) {
        if (std::exchange(heldStart_, false)) hidden_ = true;
        putOtherApp(*n, true, out);
        otherAppsLeft(out);
        resolveFrames(out);
    }
    if (hidden_) return out;
    tellHeldStart(out);
    underWay_ = false;
    auto& f = followed_;
    if (f && !uri.empty() && f->uri == uri && aheadOfThePage(*f) && f->state != NavigationState::AskedByApp) {
        if (f->state == NavigationState::Started && cancelled) {
            // The engine cut the started load short. A newer navigation in
            // the page's process does so before the engine asks about it: the
            // user's next tap, which takes the tap's place (the engine then asks
            // about it, and the load ends as the engine said), or one of the
            // page's, for which the load goes on without the page. Which one
            // is known by the next decision, or else by a round trip to the
            // page's process (what it sent before came first): no decision,
            // the page's own step in its process, and the load goes on.
            if (f->origin == Origin::User) {
                f->state = NavigationState::CutShort;
                f->held = Navigation::Failure{uri, reason, message, std::nullopt};
                f->roundTrip = roundTripAfterNow(out);
                return out;
            }
            // The caller's own load goes on without the page whatever cut it short.
            return goOnWithoutThePage(true);
        }
        // It ended so: nothing of the page's ended it.
        f->state = NavigationState::Ended;
    }
    reportFailure(uri, reason, message, transportCancelled && httpsAddress(uri), out);
    return out;
}

// ---- A refused certificate that the engine reports as a cancel ----
//
// When the engine's network process refuses a server's certificate it ends
// the request it made, and now and then the end of that request reaches the
// view before the certificate's failure does: the load then fails as a
// transfer cancelled under it, with nothing of the certificate. A load the
// caller or a newer load stopped never fails so (the engine reports its own
// cancel then). Such a load of an https address waits for a check of the
// module's own of the server's certificate, and its failure is told as what
// the check finds; the end of the load waits with it. Anything newer the view
// does first ends the wait, and the load fails as the engine said.

void Navigations::reportFailure(const std::string& uri, int reason, const std::string& message, bool checkable,
                                Effects& out) {
    if (!checkable) {
        out.push_back(Effect{.kind = Effect::Kind::ReportFailure, .uri = uri, .reason = reason, .text = message});
        return;
    }
    endTrustCheck(out);
    trust_ = TrustCheck{.uri = uri, .message = message};
    out.push_back(Effect{.kind = Effect::Kind::CheckTrust, .uri = uri});
}

void Navigations::reportFinished(const std::string& uri, Effects& out) {
    if (trust_) {
        trust_->finished = uri;
        return;
    }
    out.push_back(loadEffect(TOVIMAR_WEB_FINISHED, uri));
}

void Navigations::endTrustCheck(Effects& out) {
    if (!trust_) return;
    const TrustCheck check = *std::exchange(trust_, std::nullopt);
    out.push_back(effect(Effect::Kind::CancelTrustCheck));
    out.push_back(Effect{.kind = Effect::Kind::ReportFailure,
                         .uri = check.uri,
                         .reason = TOVIMAR_WEB_CANCELLED,
                         .text = check.message});
    if (check.finished) out.push_back(loadEffect(TOVIMAR_WEB_FINISHED, *check.finished));
}

Effects Navigations::trustChecked(bool untrusted, const std::string& message) {
    Effects out;
    if (!trust_) return out;
    const TrustCheck check = *std::exchange(trust_, std::nullopt);
    // Only a certificate nobody vouches for is untrusted; a check that fails
    // otherwise (a server that speaks no TLS on the port, say) leaves a
    // failure of the network, as the engine said it.
    out.push_back(Effect{.kind = Effect::Kind::ReportFailure,
                         .uri = check.uri,
                         .reason = untrusted ? TOVIMAR_WEB_UNTRUSTED : TOVIMAR_WEB_FAILED,
                         .text = untrusted ? message : check.message});
    if (check.finished) out.push_back(loadEffect(TOVIMAR_WEB_FINISHED, *check.finished));
    return out;
}

Effects Navigations::idle(const std::string& uri) {
    Effects out;
    if (startedSinceBusy_ || underWay_) return out;
    // The engine took a navigation that ended without a load started: it
    // ended within the page, or it dropped the caller's load, which is ahead
    // and has not started, for a navigation of the page's allowed before it
    // and made after it (the page's process ends it before it starts, and the
    // engine says nothing of it). Not the user's tap, whose start is still
    // to come: a link the engine makes a download of goes idle so too.
    const auto& f = followed_;
    if (f && aheadOfThePage(*f) && f->state != NavigationState::Started && f->state != NavigationState::CutShort &&
        !f->startsNext && !(!uri.empty() && f->uri == uri))
        return goOnWithoutThePage(false);
    out.push_back(effect(Effect::Kind::ReportMove));
    return out;
}

void Navigations::moved(const std::string& uri) {
    // The followed load that ended in the page shown (a fragment) is over.
    if (followed_ && !uri.empty() && followed_->uri == uri && aheadOfThePage(*followed_))
        followed_->state = NavigationState::Ended;
}

void Navigations::endsUnshown(const std::string& uri) {
    if (followed_ && !uri.empty() && followed_->uri == uri && aheadOfThePage(*followed_))
        followed_->state = NavigationState::Ended;
}

bool Navigations::withinThePageShown(const std::string& uri) const {
    return !shownUri_.empty() && withoutFragment(shownUri_) == withoutFragment(uri);
}

std::uint64_t Navigations::roundTripAfterNow(Effects& out) {
    if (roundTrips_ > roundTripsAnswered_) {
        // One is under way, asked before now: the next, asked once it answers.
        roundTripWanted_ = true;
        return roundTrips_ + 1;
    }
    out.push_back(Effect{.kind = Effect::Kind::RoundTrip, .roundTrip = ++roundTrips_});
    return roundTrips_;
}

Effects Navigations::roundTripAnswered(std::uint64_t id) {
    Effects out;
    roundTripsAnswered_ = std::max(roundTripsAnswered_, id);
    // What the caller's evaluation started has been decided: the action is over.
    if (!evaluating_ && actionEndsBy_ && actionEndsBy_ <= id) actionEndsBy_ = 0;
    if (roundTripWanted_ && roundTrips_ <= roundTripsAnswered_) {
        roundTripWanted_ = false;
        out.push_back(Effect{.kind = Effect::Kind::RoundTrip, .roundTrip = ++roundTrips_});
    }
    // The tap's load cut short with no decision of a newer navigation by
    // now: the page's own step in its process ended it, and it goes on.
    if (followed_ && followed_->state == NavigationState::CutShort && followed_->roundTrip <= id)
        for (Effect& e : goOnWithoutThePage(true)) out.push_back(std::move(e));
    // The followed load allowed, whose start was still to come when a
    // navigation of the page's came: with no start by now, the engine dropped
    // it for that one, and it goes on without the page.
    if (followed_ && followed_->state == NavigationState::Ahead && followed_->droppedUnlessStartedBy &&
        followed_->droppedUnlessStartedBy <= id)
        for (Effect& e : goOnWithoutThePage(false)) out.push_back(std::move(e));
    resolveFrames(out);
    return out;
}

void Navigations::roundTripsVoid() {
    // Round trips under way answer from no process that matters now, and the
    // caller's action is over there.
    roundTripsAnswered_ = roundTrips_;
    roundTripWanted_ = false;
    if (!evaluating_) actionEndsBy_ = 0;
}

void Navigations::resolveFrames(Effects& out) {
    // The main frame's way to an address the engine does not show starts as
    // the engine takes it up, before the page's process answers a round trip
    // asked after it; its failure comes later, from the network's side. So
    // while a start is held, any of them may be the main frame's.
    if (heldStart_) return;
    bool any = false;
    for (auto it = otherApps_.begin(); it != otherApps_.end();) {
        if (it->roundTrip > roundTripsAnswered_) {
            ++it;
            continue;
        }
        Navigation n = *it;
        it = otherApps_.erase(it);
        putOtherApp(n, false, out);
        any = true;
    }
    if (any) otherAppsLeft(out);
}

Effects Navigations::processEnded() {
    Effects out;
    endTrustCheck(out);
    roundTripsVoid();
    underWay_ = false;
    heldStart_ = hidden_ = false;
    otherApps_.clear();
    otherAppsLeft(out);
    // The load cut short goes with the process, whose end the caller hears.
    if (followed_ && followed_->state == NavigationState::CutShort) followed_.reset();
    return out;
}

std::optional<Effects> Navigations::movesToOtherGroup(const std::string& uri) {
    // A page's document that comes until the caller's load is asked about is
    // of a navigation that load cut short; one until the next decision after
    // a stop, of what the stop ended.
    if (stopped_ ||
        (followed_ && followed_->origin == Origin::App && followed_->state == NavigationState::AskedByApp))
        return std::nullopt;
    Effects out = engineViewReplaced();
    // The navigation the caller allowed and saw start goes on there.
    followed_ = Navigation{.origin = Origin::Page,
                           .state = NavigationState::Moved,
                           .asker = Asker::MainFrame,
                           .uri = uri,
                           .decided = true,
                           .startTold = true};
    return out;
}

Effects Navigations::engineViewReplaced() {
    Effects out;
    endTrustCheck(out);
    roundTripsVoid();
    underWay_ = startedSinceBusy_ = false;
    shownUri_.clear();
    outsideFrame_ = false;
    heldStart_ = hidden_ = false;
    otherApps_.clear();
    otherAppsLeft(out);
    return out;
}

// ---- Navigations to another app's address from the app's own page ----

std::optional<Navigation> Navigations::takeAwaited(const std::string& uri) {
    auto it = std::find_if(otherApps_.begin(), otherApps_.end(),
                           [&](const Navigation& n) { return n.uri == uri; });
    if (it == otherApps_.end()) return std::nullopt;
    Navigation found = *it;
    otherApps_.erase(it);
    return found;
}

void Navigations::putOtherApp(const Navigation& navigation, bool mainFrame, Effects& out) {
    Navigation n = navigation;
    n.asker = mainFrame ? Asker::MainFrame : Asker::Frame;
    n.state = NavigationState::Ended;
    // The page's own goes at the page's rate (not the user's, nor a redirect,
    // which the network ends), and refused, is said with its address.
    if (mainFrame && n.origin == Origin::Page && !n.redirect &&
        !navigations_.take(std::max(n.at, navigations_.at), perSecond_, kBurstSeconds)) {
        out.push_back(Effect{.kind = Effect::Kind::OwnNavigationRefused, .uri = n.uri});
        return;
    }
    // A frame's goes as an outside page's: on the user's action, one outside window for it.
    if (!mainFrame && !oneOutsideWindow(n.gesture, n.action, kAnotherApp, out)) return;
    out.push_back(Effect{.kind = Effect::Kind::PutOtherApp, .flag = mainFrame && hidden_, .navigation = n});
}

void Navigations::otherAppsLeft(Effects& out) {
    // A start held while they awaited is another load's once none awaits.
    if (otherApps_.empty()) tellHeldStart(out);
    // The caller's round trip held for those made before it is told once none of them awaits.
    if (!settleAwaits_) return;
    const std::uint64_t last = *settleAwaits_;
    if (std::any_of(otherApps_.begin(), otherApps_.end(), [&](const Navigation& n) { return n.number <= last; }))
        return;
    settleAwaits_.reset();
    out.push_back(effect(Effect::Kind::SettledAfterOtherApps));
}

bool Navigations::holdSettle() {
    if (otherApps_.empty()) return false;
    settleAwaits_ = otherAppsMade_;
    return true;
}

Effects Navigations::late(Micros now) {
    Effects out;
    const std::size_t before = otherApps_.size();
    std::erase_if(otherApps_, [&](const Navigation& n) { return now - n.at >= kOtherAppLimit; });
    if (otherApps_.size() != before) otherAppsLeft(out);
    return out;
}

std::optional<Micros> Navigations::lateAt() const {
    if (otherApps_.empty()) return std::nullopt;
    return otherApps_.front().at + kOtherAppLimit;
}

}  // namespace platform::ui::webkit
