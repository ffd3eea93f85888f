#pragma once
// Gradient backgrounds for title bars. Each call makes a new layer (top edge to
// bottom edge, opaque colours); a screen sizes it to its bar and inserts it as
// the bar layer's bottom sublayer. `blackGradient` is the common title bar.

#include <memory>

#include "platform/ui/Layer.h"

namespace tovimar {

class BackgroundLayer {
public:
    static std::shared_ptr<platform::ui::GradientLayer> blackGradient();
    static std::shared_ptr<platform::ui::GradientLayer> blueGradient();
    static std::shared_ptr<platform::ui::GradientLayer> greyGradient();
};

}  // namespace tovimar
