#pragma once
// The developer's debug log: unstructured lines, off unless asked for (the
// environment variable TOVIMAR_DEBUG_LOG=1, or enable()). Lines are kept in
// memory while capture is on, so tests can check what was logged.

#include <cstdarg>
#include <string>
#include <vector>

namespace platform {

class Log {
public:
    static void enable(bool on);
    static bool enabled();
    static void capture(bool on);
    static std::vector<std::string> captured();
    static void clearCaptured();
    static void line(const std::string& text);
};

// printf-style debug line.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
