#pragma once
// Handlers of the photo commands, which open the camera and photo-editor
// screens of src/photos: `camera`, `imageeditor`. Each screen is parsed from
// the command (and the device's model) in a pure function; no value: the
// command does nothing.

#include <optional>
#include <span>
#include <string>

#include "photos/Camera.h"
#include "photos/ViewController.h"
#include "router/CommandTable.h"

namespace tovimar::router::photos {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// `camera`: the nib "Camera" on an iPhone or iPod touch (by the device's
// model), "Camera_iPad" on any other device; the payload is not read.
std::optional<Camera::Launch> parseCamera(const ParsedCommand& parsed, const std::string& deviceModel);

// `imageeditor` ("X@$@TITLE..."): the nib "ViewController", field 1
// blank-decoded as the app name.
std::optional<ViewController::Launch> parseImageEditor(const ParsedCommand& parsed);

}  // namespace tovimar::router::photos
