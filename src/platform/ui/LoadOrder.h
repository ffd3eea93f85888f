#pragma once
// The order in which web views that run their pages elsewhere (the live
// engine's, each page in a process of its own) tell the app what their loads
// did. Each view's page reports on its own time, so two views told to load in
// one turn of the run loop (the website view and the map view cleared
// together, say) would end their loads in whichever order their processes
// happen to answer, and the app would react in that order. What such a view
// hands the run loop passes through here: the events of a view whose load was
// asked for after another view's load in the same turn wait until that load
// has ended, so loads asked for together end, for the app, in the order they
// were asked for (as the recording engine ends them). A load that takes longer
// than the limit holds nothing back after it: the views after it go on in the
// order their events come. A view's own events always keep their order.
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/RunLoop.h"

namespace platform::ui {

class LoadOrder {
public:
    // `limit` gives the seconds a load may hold back the events after it (read
    // each time: it is a setting); `now` gives seconds on a steady clock;
    // `handOver` takes each task that waited here once it may go (to the run
    // loop, after what it has already).
    LoadOrder(std::function<double()> limit, std::function<double()> now, std::function<void(Task)> handOver);

    // `source` was asked for a load in turn `turn` of the run loop (a source
    // asked again in the same turn keeps its place); `underWay` answers
    // whether a load it was asked for has still to end (false once the event
    // that ends it was handed to it, or the load was dropped).
    void asked(const void* source, std::uint64_t turn, std::function<bool()> underWay);
    // Whether `task`, an event of `source` for the run loop, waits here: then
    // it was taken, and goes with a later release(). False: it may go now
    // (the caller hands it over).
    bool holdBack(const void* source, Task& task);
    // Hands over what may go now: the events of views whose earlier loads
    // ended (or passed the limit), in order.
    void release();
    // `source` is gone: what it holds goes now, and nothing waits for it.
    void forget(const void* source);
    // Whether events of `source` wait here.
    bool holds(const void* source) const;
    // Seconds until a load that holds events back passes the limit; none
    // when nothing waits.
    std::optional<double> secondsToLimit() const;

private:
    struct Place {
        const void* source = nullptr;
        std::uint64_t turn = 0;
        std::uint64_t order = 0;  // the order of asking: later asks, higher
        double askedAt = 0;
        std::function<bool()> underWay;
        std::deque<Task> waiting;
    };

    Place* find(const void* source);
    const Place* find(const void* source) const;
    bool ended(const Place& place) const;
    // Whether `other`'s load, asked for before `place`'s in its turn, has
    // still to end and is within the limit.
    bool holdsBack(const Place& other, const Place& place, double now) const;
    bool waitsForAnother(const Place& place, double now) const;

    std::function<double()> limit_;
    std::function<double()> now_;
    std::function<void(Task)> handOver_;
    std::vector<Place> places_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace platform::ui
