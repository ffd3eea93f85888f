// The handlers of the directory and form-builder commands. No handler is built
// yet; each is a function of this file offered in `handlers()` under its
// command's name, as DeviceCommands.cpp does.

#include "router/DirectoryCommands.h"

namespace tovimar::router::directory {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::directory
