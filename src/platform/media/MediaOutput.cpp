#include "platform/media/MediaOutput.h"

#include <algorithm>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/ui/Application.h"

namespace platform::media {

// ---- SightHolds -------------------------------------------------------------------

bool SightHolds::hold(Reason reason, bool playing) {
    const bool first = holds_ == 0;
    holds_ |= reason;
    if (!first || !playing) return false;
    then_ = Then::GoOn;
    return true;
}

SightHolds::Then SightHolds::release(Reason reason) {
    if (!heldFor(reason)) return Then::Stay;
    holds_ &= static_cast<std::uint8_t>(~reason);
    if (held()) return Then::Stay;
    return std::exchange(then_, Then::Stay);
}

void SightHolds::playOnceFree() {
    if (then_ == Then::Stay) then_ = Then::Play;
}

// ---- MediaOutput ------------------------------------------------------------------

MediaOutput& MediaOutput::current() { return Environment::current().service<MediaOutput>(); }

MediaOutput::MediaOutput() : away_(ui::Application::shared().state() == ui::ApplicationState::Background) {
    auto& center = NotificationCenter::defaultCenter();
    background_ = center.addObserver(ui::kApplicationDidEnterBackgroundNotification,
                                     [this](const Notification&) { setAway(true); });
    // Back once active: a notice the user tapped to come back comes first,
    // and a screen it brings over a video keeps that video held.
    active_ = center.addObserver(ui::kApplicationDidBecomeActiveNotification,
                                 [this](const Notification&) { setAway(false); });
}

std::shared_ptr<void> MediaOutput::add(Player player) {
    auto token = std::make_shared<int>(0);
    auto shared = std::make_shared<Player>(std::move(player));
    std::erase_if(players_, [](const Entry& e) { return e.alive.expired(); });
    players_.push_back({token, shared});
    if (away_ && shared->away) shared->away(true);
    return token;
}

std::vector<MediaOutput::Entry> MediaOutput::live() const {
    std::erase_if(players_, [](const Entry& e) { return e.alive.expired(); });
    return players_;
}

void MediaOutput::setAway(bool away) {
    if (away_ == away) return;
    away_ = away;
    // A copy: a player may come or go as it pauses or goes on.
    for (const auto& entry : live())
        if (!entry.alive.expired() && entry.player->away) entry.player->away(away);
}

std::vector<std::string> MediaOutput::playingUnseen() const {
    std::vector<std::string> out;
    for (const auto& entry : live()) {
        const Player& p = *entry.player;
        if (!p.playing || !p.playing()) continue;
        auto view = p.view ? p.view() : nullptr;
        if (!away_ && view && view->window()) continue;
        out.push_back(view ? view->describe() : std::string("(a player without a view)"));
    }
    return out;
}

}  // namespace platform::media
