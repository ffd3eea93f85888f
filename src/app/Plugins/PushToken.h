#pragma once
// The plugin that opens the full-screen image gallery for the page's photo
// pages: `getToken` (with the photo-share flag) and `getInstagramData` (with
// captions, like counts and comment counts). It answers nothing through the bridge.

#include <string>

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

}  // namespace tovimar
