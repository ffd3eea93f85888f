/*
 * Keeps one Place per source in a vector, numbered by a counter that grows with each new ask.
 * asked() records a load and its turn. holdBack() queues a source's events while an earlier load
 * of the same turn is still under way within the limit, or while that source already has events
 * waiting. release() hands the queued events to handOver_, lowest order first, and drops places
 * whose loads ended. forget() and secondsToLimit() read and change the same places.
 */
#include "platform/ui/LoadOrder.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

LoadOrder::LoadOrder(std::function<double()> limit, std::function<double()> now, std::function<void(Task)> handOver)
    : limit_(std::move(limit)), now_(std::move(now)), handOver_(std::move(handOver)) {}

LoadOrder::Place* LoadOrder::find(const void* source) {
    for (Place& p : places_)
        if (p.source == source) return &p;
    return nullptr;
}

const LoadOrder::Place* LoadOrder::find(const void* source) const {
    for (const Place& p : places_)
        if (p.source == source) return &p;
    return nullptr;
}

// A source asked again in the same turn keeps its order and askedAt and only gets the new
// underWay. For example, A asked in turn 5 gets order 0; asked again in turn 5 it keeps 0; asked
// in turn 6 it takes the next counter value and a fresh askedAt.
void LoadOrder::asked(const void* source, std::uint64_t turn, std::function<bool()> underWay) {
    Place* place = find(source);
    if (!place) {
        place = &places_.emplace_back();
        place->source = source;
    } else if (place->turn == turn) {
        place->underWay = std::move(underWay);
        return;
    }
    // A newer turn's load replaces the source's earlier one, which nothing waits for any more.
    place->turn = turn;
    place->order = nextOrder_++;
    place->askedAt = now_();
    place->underWay = std::move(underWay);
}

// A place counts as ended only with nothing waiting and with underWay either empty or answering
// false.
bool LoadOrder::ended(const Place& place) const {
    return place.waiting.empty() && !(place.underWay && place.underWay());
}

// The limit is read at each call. For example, with other asked at 10.0 and a limit of 3, it holds
// back until now reaches 13.0.
bool LoadOrder::holdsBack(const Place& other, const Place& place, double now) const {
    return other.source != place.source && other.turn == place.turn && other.order < place.order &&
           now < other.askedAt + limit_() && !ended(other);
}

bool LoadOrder::waitsForAnother(const Place& place, double now) const {
    return std::any_of(places_.begin(), places_.end(),
                       [&](const Place& other) { return holdsBack(other, place, now); });
}

bool LoadOrder::holdBack(const void* source, Task& task) {
    Place* place = find(source);
    if (!place) return false;
    // Once a source has a waiting event, each later one queues behind it, even when nothing holds
    // it back any more, so its own events keep their order.
    if (place->waiting.empty() && !waitsForAnother(*place, now_())) return false;
    place->waiting.push_back(std::move(task));
    return true;
}

void LoadOrder::release() {
    // The earliest view free to go goes first; each hand-over may end a load
    // that others wait for, so ask again until none is free.
    for (;;) {
        const double now = now_();
        Place* next = nullptr;
        for (Place& p : places_)
            if (!p.waiting.empty() && !waitsForAnother(p, now) && (!next || p.order < next->order)) next = &p;
        if (!next) break;
        // The queue is emptied before the hand-overs, so the place no longer counts as waiting
        // when the loop looks again.
        auto tasks = std::exchange(next->waiting, {});
        for (auto& task : tasks) handOver_(std::move(task));
    }
    // Only places with no waiting events and no load under way are dropped, so a held source keeps
    // its place.
    std::erase_if(places_, [this](const Place& p) { return ended(p); });
}

void LoadOrder::forget(const void* source) {
    auto it = std::find_if(places_.begin(), places_.end(), [source](const Place& p) { return p.source == source; });
    if (it == places_.end()) return;
    // The gone source's own events go first. release() then frees the views that waited for it.
    auto tasks = std::move(it->waiting);
    places_.erase(it);
    for (auto& task : tasks) handOver_(std::move(task));
    release();
}

bool LoadOrder::holds(const void* source) const {
    const Place* place = find(source);
    return place && !place->waiting.empty();
}

std::optional<double> LoadOrder::secondsToLimit() const {
    std::optional<double> soonest;
    const double now = now_();
    for (const Place& held : places_) {
        if (held.waiting.empty()) continue;
        // A queued place that nothing holds back can be released right away, so the answer is
        // zero.
        if (!waitsForAnother(held, now)) return 0.0;
        for (const Place& other : places_)
            if (holdsBack(other, held, now)) {
                double left = other.askedAt + limit_() - now;
                if (!soonest || left < *soonest) soonest = left;
            }
    }
    return soonest;
}

}  // namespace platform::ui
