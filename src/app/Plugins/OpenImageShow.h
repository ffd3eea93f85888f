#pragma once
// The plugin that opens the full-screen image gallery on a list of image URLs
// (action `openImage`). It answers nothing through the bridge.

#include <string>

#include "platform/ui/WebContainer.h"

namespace tovimar {

class OpenImageShow : public platform::ui::Plugin {
public:
    OpenImageShow();
    std::string className() const override { return "OpenImageShow"; }

    // Arguments: 0 start index, 1 image URLs joined by ",", 2 the title.
    void openImage(const platform::ui::InvokedUrlCommand& command);
};

}  // namespace tovimar
