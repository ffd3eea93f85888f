#pragma once
// The plugin that opens the full-screen image gallery on a list of image URLs
// (action `openImage`). It answers nothing through the bridge.

#include <optional>
#include <string>

#include "photos/GalleryViewController.h"
#include "platform/ui/WebContainer.h"

namespace tovimar {

class OpenImageShow : public platform::ui::Plugin {
public:
    OpenImageShow();
    std::string className() const override { return "OpenImageShow"; }

    // Arguments: 0 start index, 1 image URLs joined by ",", 2 the title.
    void openImage(const platform::ui::InvokedUrlCommand& command);
};

namespace plugins {

// The gallery `openImage` opens: argument 0 read as a whole number, argument 1
// split at every ",", argument 2 the title; no share flag, captions or counts.
// No value (nothing opens) with fewer than three arguments.
std::optional<GalleryViewController::Launch> parseOpenImage(const platform::ui::InvokedUrlCommand& command);

}  // namespace plugins

}  // namespace tovimar
