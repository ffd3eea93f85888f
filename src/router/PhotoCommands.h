#pragma once
// Handlers of the photo commands, which open the camera and photo-editor
// screens of src/photos: `camera`, `imageeditor`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::photos {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::photos
