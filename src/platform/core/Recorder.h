#pragma once
// Records what a user of the app would see or what left the device: page loads,
// page calls, screens presented and dismissed, alerts, opened URLs, requests,
// notifications scheduled. The host prints these events as its transcript; tests
// read them.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Event {
    std::string kind;  // "load", "call", "present", "dismiss", "alert", "open", "request"...
    std::string text;
    double time = 0;   // run-loop time when it happened
};

class Recorder {
public:
    static Recorder& current();

    void record(const std::string& kind, const std::string& text);
    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> texts(const std::string& kind) const;
    void clear() { events_.clear(); }

    using Listener = std::function<void(const Event&)>;
    void setListener(Listener l) { listener_ = std::move(l); }

private:
    std::vector<Event> events_;
    Listener listener_;
};

// Shortcut for Recorder::current().record(kind, text) when an environment exists.
void record(const std::string& kind, const std::string& text);

}  // namespace platform
