/*
 * Keeps the registry of players behind the per-environment MediaOutput service, and the SightHolds
 * bookkeeping a player uses while it is held out of sight. Players and start watchers are kept
 * through tokens handed out by add and watchStarts, and an entry holds only a weak reference to
 * its token. Dropping a token unregisters the entry, and expired entries are purged on the next
 * add, watchStarts, tellStarted or live. look compares each player's playing state with the one it
 * last saw and tells watchers of each start only after the pass ends, while playOnce tells them
 * directly with id 0. The app's background and active notices drive setAway, which passes the
 * change to every live player's away callback.
 */
#include "platform/media/MediaOutput.h"

#include <algorithm>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Application.h"

namespace platform::media {

// ---- SightHolds -------------------------------------------------------------------

namespace {

// The words that begin the records of holds.
constexpr std::string_view kPause = "pause (", kWait = "wait (", kGoOn = "go on ";

}  // namespace

SightHolds::SightHolds(std::string kind, std::function<std::string()> what)
    : kind_(std::move(kind)), what_(std::move(what)) {}

// Only the first hold on a playing player pauses it and arms GoOn. Holding for Covered while
// playing sets holds_ to 1 and records "pause (covered) " followed by the player's what. A later
// hold for Away only sets holds_ to 3 and returns false. A hold on a player that is not playing
// leaves then_ as it was.
bool SightHolds::hold(Reason reason, bool playing) {
    const bool first = holds_ == 0;
    holds_ |= reason;
    if (!first || !playing) return false;
    then_ = Then::GoOn;
    record(std::string(kPause) + reasons() + ") ");
    return true;
}

// The player goes on only when its last reason is let go, and then_ is reset to Stay at that
// moment, so a second release cannot go on twice. Releasing a reason that does not hold the player
// changes nothing.
SightHolds::Then SightHolds::release(Reason reason) {
    if (!heldFor(reason)) return Then::Stay;
    holds_ &= static_cast<std::uint8_t>(~reason);
    if (held()) return Then::Stay;
    const Then then = std::exchange(then_, Then::Stay);
    if (then != Then::Stay) record(std::string(kGoOn));
    return then;
}

void SightHolds::playOnceFree() {
    // An armed GoOn or Play wins, so a play asked for a paused video still just goes on where it
    // stopped, and only the first asked play is recorded.
    if (then_ != Then::Stay) return;
    then_ = Then::Play;
    record(std::string(kWait) + reasons() + ") ");
}

bool SightHolds::isHoldRecord(std::string_view text) {
    return text.starts_with(kPause) || text.starts_with(kWait) || text.starts_with(kGoOn);
}

// what_ is optional; without it the record holds only the prefix text.
void SightHolds::record(const std::string& text) const { platform::record(kind_, text + (what_ ? what_() : "")); }

std::string SightHolds::reasons() const {
    // holds_ is a bit set of Covered (1) and Away (2), so the value 3 names both.
    if (holds_ == (Covered | Away)) return "covered, away";
    return heldFor(Covered) ? "covered" : "away";
}

// ---- MediaOutput ------------------------------------------------------------------

MediaOutput& MediaOutput::current() { return Environment::current().service<MediaOutput>(); }

// A player of sound alone made outside any app (a reader of sound data)
// makes no application object for it.
MediaOutput::MediaOutput()
    : away_(ui::Application::exists() && ui::Application::shared().state() == ui::ApplicationState::Background) {
    // Each notice goes through setAway, which passes the change on to the players.
    auto& center = NotificationCenter::defaultCenter();
    background_ = center.addObserver(ui::kApplicationDidEnterBackgroundNotification,
                                     [this](const Notification&) { setAway(true); });
    // Back once active: a notice the user tapped to come back comes first,
    // and a screen it brings over a video keeps that video held.
    active_ = center.addObserver(ui::kApplicationDidBecomeActiveNotification,
                                 [this](const Notification&) { setAway(false); });
}

std::shared_ptr<void> MediaOutput::add(Player player) {
    // The caller owns the only strong reference to the token and the entry keeps a weak one, so
    // the player drops out once the caller lets go, with no removal call.
    auto token = std::make_shared<int>(0);
    auto shared = std::make_shared<Player>(std::move(player));
    std::erase_if(players_, [](const Entry& e) { return e.alive.expired(); });
    // Not yet looked at: the player is still being made. Its first play tells.
    players_.push_back({token, shared, ++lastId_, false});
    // A player made while the app is already away would miss the background notice, so it is held
    // here at once.
    if (away_ && shared->away) shared->away(true);
    return token;
}

std::shared_ptr<void> MediaOutput::addSound(std::string name, std::function<bool()> playing,
                                            std::function<std::string()> describe) {
    // Returns a null token and registers nothing when no environment is current.
    if (!Environment::hasCurrent()) return nullptr;
    return current().add({.playing = std::move(playing),
                          .kind = OutputKind::Sound,
                          .name = std::move(name),
                          .describe = std::move(describe)});
}

void MediaOutput::changed() {
    if (Environment::hasCurrent()) current().look();
}

void MediaOutput::playOnce(std::string name, std::string what) {
    if (!Environment::hasCurrent()) return;
    // Has no view and id 0, and adds no entry, so the sound never shows in playingNow.
    current().tellStarted({OutputKind::Sound, std::move(name), nullptr, std::move(what), 0});
}

std::shared_ptr<void> MediaOutput::watchStarts(std::function<void(const PlayingOutput&)> started) {
    auto token = std::make_shared<int>(0);
    std::erase_if(watchers_, [](const Watcher& w) { return w.alive.expired(); });
    watchers_.push_back({token, std::make_shared<std::function<void(const PlayingOutput&)>>(std::move(started))});
    return token;
}

void MediaOutput::look() {
    // A player that starts or stops another as it is asked whether it plays
    // is looked at by the look under way.
    if (looking_) return;
    // The flag is cleared before watchers are told, so a watcher's own changed or look call runs a
    // full new look instead of being dropped.
    looking_ = true;
    std::vector<PlayingOutput> started;
    for (auto& entry : players_) {
        if (entry.alive.expired()) continue;
        const bool playing = entry.player->playing && entry.player->playing();
        // Only a change from not playing to playing, as last looked at, counts. A player that
        // stays playing is not told again, and one that stops is only marked, so its next start is
        // seen. A player without a playing callback counts as stopped.
        if (playing && !entry.playing) started.push_back(outputOf(entry));
        entry.playing = playing;
    }
    looking_ = false;
    for (const auto& output : started) tellStarted(output);
}

PlayingOutput MediaOutput::outputOf(const Entry& entry) {
    const Player& p = *entry.player;
    auto view = p.view ? p.view() : nullptr;
    // The text falls back from the player's own describe to its view's dump line, then to a fixed
    // placeholder that tells sound alone from a picture with no view.
    std::string what = p.describe ? p.describe()
                       : view     ? view->describe()
                                  : std::string(p.kind == OutputKind::Sound ? "(sound alone)" : "(no view)");
    return {p.kind, p.name, std::move(view), std::move(what), entry.id};
}

void MediaOutput::tellStarted(const PlayingOutput& output) {
    std::erase_if(watchers_, [](const Watcher& w) { return w.alive.expired(); });
    // A copy: a watcher may stop watching as it hears.
    const auto watchers = watchers_;
    // The alive check is repeated for each call because a watcher told earlier may drop another
    // watcher's token.
    for (const auto& w : watchers)
        if (!w.alive.expired()) (*w.started)(output);
}

std::vector<MediaOutput::Entry> MediaOutput::live() const {
    // players_ is mutable so this const method can purge expired entries. It returns a copy that
    // callers can iterate while callbacks add or drop players.
    std::erase_if(players_, [](const Entry& e) { return e.alive.expired(); });
    return players_;
}

void MediaOutput::setAway(bool away) {
    // A repeated notice is ignored, so players are told only when the state really changes.
    if (away_ == away) return;
    away_ = away;
    // A copy: a player may come or go as it pauses or goes on.
    for (const auto& entry : live())
        if (!entry.alive.expired() && entry.player->away) entry.player->away(away);
}

std::vector<PlayingOutput> MediaOutput::playingNow() const {
    std::vector<PlayingOutput> out;
    // Asks each player afresh instead of using the playing state kept by look.
    for (const auto& entry : live())
        if (entry.player->playing && entry.player->playing()) out.push_back(outputOf(entry));
    return out;
}

std::vector<std::string> MediaOutput::playingUnseen() const {
    std::vector<std::string> out;
    for (const auto& o : playingNow()) {
        if (o.kind == OutputKind::Sound) continue;
        // A picture output with no view always counts as unseen, and while the app is away even a
        // visible view is unseen. For example, a visible view with away_ false is skipped, but
        // with away_ true it is listed as "movie player: what".
        if (!away_ && o.view && inSight(*o.view)) continue;
        out.push_back(o.player + ": " + o.what);
    }
    return out;
}

bool MediaOutput::inSight(const ui::View& view) { return view.isVisible(); }

}  // namespace platform::media
