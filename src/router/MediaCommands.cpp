// The handlers of the audio and video commands. No handler is built yet; each
// is a function of this file offered in `handlers()` under its command's name,
// as DeviceCommands.cpp does.

#include "router/MediaCommands.h"

namespace tovimar::router::media {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::media
