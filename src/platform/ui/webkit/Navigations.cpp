#include "platform/ui/webkit/Navigations.h"

#include <algorithm>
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

// Whether the followed navigation is ahead of the page shown: asked for, or
// allowed, and not yet committed, in the engine view the page is in. A
// navigation of the page's would end it there (the engine drops or cancels a
// main frame's navigation that has not committed for a newer one, even one it
// then refuses). The caller's load is ahead from the moment it asks for it
// (at a known address); the user's tap once allowed.
bool aheadOfThePage(const Navigation& n) {
    switch (n.state) {
        case NavigationState::AskedByApp: return n.origin == Origin::App && !n.uri.empty();
        case NavigationState::Ahead:
        case NavigationState::Started:
        case NavigationState::CutShort: return n.origin != Origin::Page;
        default: return false;
    }
}

}  // namespace

void Navigations::actionBegins() {
    inAction_ = true;
    ++actions_;
    navigationSinceAction_ = false;
}

bool Navigations::usersNavigation(const Decision& d) {
    return inAction_ && d.linkOrForm && d.gesture && !std::exchange(navigationSinceAction_, true);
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
        out->push_back(loadEffect(TOVIMAR_WEB_FINISHED, followed_->uri));
    }
    followed_.reset();
}

Effects Navigations::appLoads(std::optional<std::string> uri, Navigation::Request request) {
    Effects out{effect(Effect::Kind::EndTrustCheck)};
    forget();
    followed_ = Navigation{.origin = Origin::App,
                           .state = NavigationState::AskedByApp,
                           .asker = Asker::MainFrame,
                           .uri = uri.value_or("")};
    followed_->request = std::move(request);
    return out;
}

Effects Navigations::appStops() {
    Effects out{effect(Effect::Kind::EndTrustCheck)};
    forget(&out);
    // The engine may still ask about a load the caller asked for before the
    // stop: the next decision is taken for the caller's, whatever its address.
    followed_ = Navigation{.origin = Origin::App, .state = NavigationState::AskedByApp, .asker = Asker::MainFrame};
    return out;
}

// ---- Decisions ----

Effects Navigations::asked(const Decision& d, const PageShown& page, Micros now) {
    Effects out;
    auto& f = followed_;
    // The navigation the caller allowed in the engine view it goes on from, asked here again.
    if (!d.newWindow && f && f->decided && f->uri == d.uri &&
        (f->state == NavigationState::Moved || f->state == NavigationState::WentOnWithoutThePage)) {
        f->decided = false;
        out.push_back(effect(Effect::Kind::Use));
        return out;
    }
    // The navigation the engine asks about at the address of the load the caller asked for is that load.
    const bool callerLoad = !d.newWindow && f && f->origin == Origin::App &&
                            f->state == NavigationState::AskedByApp && (f->uri.empty() || f->uri == d.uri);
    // What the page (or the user in it) starts itself: not the caller's load, nor a redirect, which the network ends.
    const bool own = !callerLoad && !d.redirect;
    const bool pages = own && !d.newWindow;
    const bool users = own && usersNavigation(d);
    if (pages && users && f && f->origin == Origin::User &&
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
            if (f->held->finished) out.push_back(loadEffect(TOVIMAR_WEB_FINISHED, *f->held->finished));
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
    if (pages && f && aheadOfThePage(*f)) {
        // The page's own navigation would end the followed load: the page goes,
        // and the load goes on without it.
        out.push_back(effect(Effect::Kind::Ignore));
        const bool started = f->state == NavigationState::Started || f->state == NavigationState::CutShort;
        for (Effect& e : goOnWithoutThePage(started)) out.push_back(std::move(e));
        return out;
    }
    if (!d.newWindow && (pages || d.redirect) && outsideFrame_ && page.file && !d.shownByTheEngine && !d.reserved) {
        // The app's own page with an outside frame: the engine's decision
        // does not say which frame asked, and an outside frame may not open
        // another app as the page may. The engine goes on with it; the main
        // frame's way there reports itself (its start and failure, or its
        // redirect, at the address), a frame's nothing: what the page's
        // process has not shown by the next round trip is a frame's. What it
        // costs is counted when its frame is known: no frame spends the page's
        // allowance.
        Navigation n{.origin = users ? Origin::User : Origin::Page,
                     .state = NavigationState::AwaitingWhichFrame,
                     .asker = Asker::Unknown,
                     .uri = d.uri,
                     .method = d.method,
                     .type = d.type,
                     .gesture = d.gesture,
                     .redirect = d.redirect,
                     .action = actions_,
                     .number = ++otherAppsMade_,
                     .at = now};
        out.push_back(effect(Effect::Kind::Use));
        n.roundTrip = roundTripAfterNow(out);
        otherApps_.push_back(n);
        if (otherApps_.size() > kMostOtherAppsAwaited) otherApps_.pop_front();
        return out;
    }
    // What the page starts itself goes to the caller at the rate; the user's
    // navigation whatever the page spent.
    if (own && !users && !navigations_.take(now, perSecond_, kBurstSeconds)) {
        out.push_back(effect(Effect::Kind::Ignore));
        out.push_back(effect(Effect::Kind::NavigationRefused));
        return out;
    }
    if (d.newWindow) {
        // A new window: a web address goes to the system browser once an action; anything else opens nothing.
        if (d.webAddress && !oneOutsideWindow(d.gesture, actions_, kNewWindow, out)) {
            out.push_back(effect(Effect::Kind::Ignore));
            return out;
        }
    } else if (!callerLoad && !page.file && !d.shownByTheEngine &&
               !oneOutsideWindow(d.gesture, actions_, kAnotherApp, out)) {
        // An outside page's navigation (or its redirect) to another app's
        // address: as a new window, once for a user's action.
        out.push_back(effect(Effect::Kind::Ignore));
        return out;
    }
    if (callerLoad) {
        f->state = NavigationState::AwaitingAnswer;
        f->decision = d.id;
    } else if (users && !d.newWindow && d.loadsAnotherPageOfTheGroup) {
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
    out.push_back(effect(Effect::Kind::AskCaller, callerLoad));
    return out;
}

Effects Navigations::answered(std::uint64_t id, bool use) {
    Effects out;
    auto& f = followed_;
    if (!f || f->state != NavigationState::AwaitingAnswer || f->decision != id) return out;
    f->decision = 0;
    if (!use) {
        // Refused: it replaces nothing.
        f.reset();
        return out;
    }
    f->state = NavigationState::Ahead;
    f->decided = true;
    if (f->origin == Origin::User) {
        // The page's process starts what was allowed in order: the next load
        // that starts in this engine view is the tap's.
        f->startsNext = true;
        // A navigation of the page's came meanwhile, for which the engine
        // dropped the tap's: it goes on without the page at once.
        if (f->cut) return goOnWithoutThePage(false);
    }
    return out;
}

void Navigations::askReturned(std::uint64_t id) {
    // The caller answers its own loads as they come: one it did not answer
    // at once was not its own, and one it refused replaces nothing.
    if (followed_ && followed_->origin == Origin::App && followed_->state == NavigationState::AwaitingAnswer &&
        followed_->decision == id)
        followed_.reset();
}

Effects Navigations::goOnWithoutThePage(bool started) {
    Effects out;
    auto& f = followed_;
    if (!f) return out;
    f->startsNext = false;
    f->cut = false;
    f->held.reset();
    f->roundTrip = 0;
    // A new engine view: nothing of the old one's loads.
    out.push_back(Effect{.kind = Effect::Kind::GoOnWithoutThePage, .flag = started, .navigation = *f});
    Navigation going = *f;
    for (Effect& e : engineViewReplaced()) out.push_back(std::move(e));
    // Decided already, it goes ahead there unasked; not yet, it is asked there as the caller's load.
    going.state = going.decided ? NavigationState::WentOnWithoutThePage : NavigationState::AskedByApp;
    going.origin = going.decided ? going.origin : Origin::App;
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
        if (f->state == NavigationState::Ahead) f->state = NavigationState::Started;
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
    // A newer load comes after the end of the one whose failure is checked.
    out.push_back(effect(Effect::Kind::EndTrustCheck));
    underWay_ = startedSinceBusy_ = true;
    out.push_back(loadEffect(TOVIMAR_WEB_STARTED, uri));
}

Effects Navigations::redirected(const std::string& uri) {
    Effects out;
    if (hidden_) return out;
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
    if (hidden_) return out;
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
    if (hidden_) {
        hidden_ = false;
        underWay_ = false;
        resolveFrames(out);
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
    out.push_back(loadEffect(TOVIMAR_WEB_FINISHED, uri));
    return out;
}

Effects Navigations::failed(const std::string& uri, bool cancelled, int reason, const std::string& message) {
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
    out.push_back(Effect{.kind = Effect::Kind::ReportFailure, .uri = uri, .reason = reason, .text = message});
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
    if (roundTripWanted_ && roundTrips_ <= roundTripsAnswered_) {
        roundTripWanted_ = false;
        out.push_back(Effect{.kind = Effect::Kind::RoundTrip, .roundTrip = ++roundTrips_});
    }
    // The tap's load cut short with no decision of a newer navigation by
    // now: the page's own step in its process ended it, and it goes on.
    if (followed_ && followed_->state == NavigationState::CutShort && followed_->roundTrip <= id)
        for (Effect& e : goOnWithoutThePage(true)) out.push_back(std::move(e));
    resolveFrames(out);
    return out;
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
    Effects out{effect(Effect::Kind::EndTrustCheck)};
    // Round trips under way answer from no process that matters now.
    roundTripsAnswered_ = roundTrips_;
    roundTripWanted_ = false;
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
    // of a navigation that load cut short.
    if (followed_ && followed_->origin == Origin::App && followed_->state == NavigationState::AskedByApp)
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
    roundTripsAnswered_ = roundTrips_;
    roundTripWanted_ = false;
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
                           [&](const Navigation& n) { return !uri.empty() && n.uri == uri; });
    if (it == otherApps_.end()) return std::nullopt;
    Navigation found = *it;
    otherApps_.erase(it);
    return found;
}

void Navigations::putOtherApp(const Navigation& navigation, bool mainFrame, Effects& out) {
    Navigation n = navigation;
    n.asker = mainFrame ? Asker::MainFrame : Asker::Frame;
    n.state = NavigationState::Ended;
    // The page's own goes at the page's rate (not the user's, nor a redirect, which the network ends).
    if (mainFrame && n.origin == Origin::Page && !n.redirect && !navigations_.take(std::max(n.at, navigations_.at), perSecond_, kBurstSeconds)) {
        out.push_back(effect(Effect::Kind::NavigationRefused));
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
