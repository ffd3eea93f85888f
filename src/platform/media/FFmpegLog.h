#pragma once
// FFmpeg's own log lines go to the platform's debug log (off by default)
// instead of standard error, where they would mix with the host's transcript.

namespace platform {

// Installs the log callback once; any later call does nothing.
void routeFFmpegLog();

}  // namespace platform
