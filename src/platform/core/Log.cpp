/*
 * Keeps one process-wide log state behind a mutex, made on first use, whose enabled flag starts
 * from TOVIMAR_DEBUG_LOG. Every Log method locks it. debugLog formats its line and hands it to
 * Log::line, which stores it while capture is on and prints it to standard error while enabled.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
struct LogState {
    std::mutex mutex;
    // Any value but unset, empty or exactly "0" turns logging on, so "00" or "false" also enable
    // it.
    bool enabled = [] {
        const char* v = std::getenv("TOVIMAR_DEBUG_LOG");
        return v && *v && std::string(v) != "0";
    }();
    bool capture = false;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::enable(bool on) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().enabled = on;
}

bool Log::enabled() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().enabled;
}

void Log::capture(bool on) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().capture = on;
}

std::vector<std::string> Log::captured() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lines;
}

void Log::clearCaptured() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().lines.clear();
}

void Log::line(const std::string& text) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().capture) state().lines.push_back(text);
    if (state().enabled) std::fprintf(stderr, "[debug] %s\n", text.c_str());
}

void debugLog(const char* format, ...) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The lock is released before formatting, so a line nobody takes costs nothing, and
        // Log::line can take the lock again without deadlock.
        if (!state().enabled && !state().capture) return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first pass only measures the text, on a copy, because a va_list can be read once; a
    // negative n (a format error) gives an empty line.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Log::line(text);
}

}  // namespace platform
