#include "platform/core/Recorder.h"

#include "platform/core/Environment.h"

namespace platform {

Recorder& Recorder::current() { return Environment::current().recorder(); }

void Recorder::record(const std::string& kind, const std::string& text) {
    double t = Environment::hasCurrent() ? Environment::current().runLoop().now() : 0;
    events_.push_back({kind, text, t});
    if (listener_) listener_(events_.back());
}

std::vector<std::string> Recorder::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

void record(const std::string& kind, const std::string& text) {
    if (Environment::hasCurrent()) Recorder::current().record(kind, text);
}

}  // namespace platform
