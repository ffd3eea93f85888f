#pragma once
// Handlers of the audio and video commands, which open the players and
// recorders of src/media or pause the audio kept by the main screen:
// `openvideoplayer`, `videorecoder`, `record`, `musicplayer`,
// `exitmusicplayer`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::media {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::media
