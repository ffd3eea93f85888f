/*
 * Sends FFmpeg's warnings and errors to the debug log, one trimmed line each, through a callback
 * that is installed at most once.
 */
#include "platform/media/FFmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {

namespace {

void logLine(void* context, int level, const char* format, va_list args) {
    // FFmpeg's levels grow more verbose as the number rises, so this keeps warnings and the more
    // severe levels and drops info, verbose and debug.
    if (level > AV_LOG_WARNING) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof(line), &prefix);
    // Strips trailing line breaks so each logged line ends with its text.
    for (char* end = line + std::strlen(line); end > line && (end[-1] == '\n' || end[-1] == '\r');) *--end = '\0';
    debugLog("ffmpeg: %s", line);
}

}  // namespace

void routeFFmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

}  // namespace platform
