#pragma once
// Records what a user of the app would see or what left the device: page loads,
// page calls, screens presented and dismissed, alerts, opened URLs, requests,
// notifications scheduled. The host prints these events as its transcript; tests
// read them.
//
// Secrets (push tokens, passwords, card data, keys) never reach the record: a
// text that carries one is a MarkedText whose secret pieces the recorder keeps
// only as a mask. The app and its peers still get the whole text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What the record shows in place of a secret.
inline constexpr std::string_view kSecretMask = "<secret>";

// A text some of whose pieces are secret. `text()` is the whole text, for the
// app and its peers; `masked()` shows each secret piece as kSecretMask.
class MarkedText {
public:
    MarkedText() = default;
    MarkedText(std::string text) : text_(std::move(text)) {}
    MarkedText(const char* text) : text_(text) {}

    MarkedText& append(std::string_view text);
    MarkedText& appendSecret(std::string_view secret);

    const std::string& text() const { return text_; }
    std::string masked() const;
    bool hasSecrets() const { return !secrets_.empty(); }

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> secrets_;  // start, length in text_
};

struct Event {
    std::string kind;  // "load", "call", "present", "dismiss", "alert", "open", "request"...
    std::string text;  // secrets masked
    double time = 0;   // run-loop time when it happened
};

// One transcript line for `event`, without its line break: the time, the kind
// and the text with every control character escaped, so that no text of the app
// or of the outside world can start a line that looks like the app's own.
std::string transcriptLine(const Event& event);

class Recorder {
public:
    static Recorder& current();

    // Records `text` with its secret pieces masked.
    void record(const std::string& kind, const MarkedText& text);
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
void record(const std::string& kind, const MarkedText& text);

}  // namespace platform
