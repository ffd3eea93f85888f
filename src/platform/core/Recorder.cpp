/*
 * Keeps each secret's place as a start and length in the text, so that the record gets the text
 * with every secret swapped for kSecretMask while the whole text stays available. Every recorded
 * event is stamped with the run loop's time, stored, and then handed to the listener.
 */
#include "platform/core/Recorder.h"

#include <cstdio>

#include "platform/core/Environment.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"

namespace platform {

// ---- MarkedText ----

MarkedText& MarkedText::append(std::string_view text) {
    text_ += text;
    return *this;
}

MarkedText& MarkedText::appendSecret(std::string_view secret) {
    // An empty secret leaves no range, so no mask stands for nothing. Ranges are appended at the
    // end of the text, so they stay in ascending order and never overlap.
    if (!secret.empty()) secrets_.emplace_back(text_.size(), secret.size());
    text_ += secret;
    return *this;
}

std::string MarkedText::masked() const {
    if (secrets_.empty()) return text_;
    std::string out;
    std::size_t at = 0;
    for (const auto& [start, length] : secrets_) {
        // The ranges are sorted and disjoint, so `start - at` is never negative.
        out.append(text_, at, start - at);
        out += kSecretMask;
        at = start + length;
    }
    out.append(text_, at, std::string::npos);
    return out;
}

// ---- transcript ----

std::string transcriptLine(const Event& event) {
    std::string time = formatNumber(event.time, 1);
    // Right-aligns the time in six columns: a three-character time gets three spaces ahead of it.
    if (time.size() < 6) time.insert(0, 6 - time.size(), ' ');
    time = "[" + time + "s] ";
    std::string kind = escapeControlCharacters(event.kind);
    // Padding comes after escaping, so the eight columns count the escaped form.
    if (kind.size() < 8) kind.append(8 - kind.size(), ' ');
    return time + kind + " " + escapeControlCharacters(event.text);
}

// ---- Recorder ----

Recorder& Recorder::current() { return Environment::current().recorder(); }

void Recorder::record(const std::string& kind, const MarkedText& text) {
    // Without an environment the time is 0.
    double t = Environment::hasCurrent() ? Environment::current().runLoop().now() : 0;
    events_.push_back({kind, text.masked(), t});
    // The listener sees the stored event, with its secrets already masked.
    if (listener_) listener_(events_.back());
}

std::vector<std::string> Recorder::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

void record(const std::string& kind, const MarkedText& text) {
    // Without an environment the event is dropped.
    if (Environment::hasCurrent()) Recorder::current().record(kind, text);
}

}  // namespace platform
