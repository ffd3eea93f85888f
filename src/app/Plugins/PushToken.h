#pragma once
// The plugin that opens the full-screen image gallery for the page's photo
// pages: `getToken` (with the photo-share flag) and `getInstagramData` (with
// captions, like counts and comment counts). It answers nothing through the bridge.

#include <optional>
#include <string>

#include "photos/GalleryViewController.h"
#include "platform/ui/WebContainer.h"

namespace tovimar {

class PushToken : public platform::ui::Plugin {
public:
    PushToken();
    std::string className() const override { return "PushToken"; }

    // Arguments: 0 start index, 1 image URLs joined by ",", 2 the title, 3 the
    // page type ("textpage" drops the last URL), 4 the photo-share flag.
    void getToken(const platform::ui::InvokedUrlCommand& command);
    // Arguments: 0 to 3 as getToken, 4 captions, 5 comment counts, 6 like counts,
    // each list joined by "@#@#@#,".
    void getInstagramData(const platform::ui::InvokedUrlCommand& command);
    // Only writes a log line.
    void callBackFromController();
};

namespace plugins {

// The galleries the two actions open; no value (nothing opens) with fewer
// than five (`getToken`) or seven (`getInstagramData`) arguments. The share
// flag is argument 4 as the page gave it (none for a null); the instagram
// gallery has none, and its like counts are argument 6, its comment counts
// argument 5.
std::optional<GalleryViewController::Launch> parseGetToken(const platform::ui::InvokedUrlCommand& command);
std::optional<GalleryViewController::Launch> parseGetInstagramData(const platform::ui::InvokedUrlCommand& command);

}  // namespace plugins

}  // namespace tovimar
