/*
 * Builds a new gradient layer from fixed colour stops on every call, so no layer is shared between
 * bars. The black and blue gradients run straight between two colours. The grey one fades from a
 * near-white top edge over the first 2%, grades slowly through the middle, and drops to a dark
 * grey in the last 1%.
 */
#include "common/BackgroundLayer.h"

namespace tovimar {

using platform::ui::Color;
using platform::ui::GradientLayer;

namespace {

std::shared_ptr<GradientLayer> gradient(std::vector<Color> colors, std::vector<double> locations) {
    auto layer = std::make_shared<GradientLayer>();
    layer->colors = std::move(colors);
    layer->locations = std::move(locations);
    return layer;
}

}  // namespace

std::shared_ptr<GradientLayer> BackgroundLayer::blackGradient() {
    return gradient({Color::rgb255(86, 86, 86), Color::rgb255(55, 55, 55)}, {0.0, 1.0});
}

std::shared_ptr<GradientLayer> BackgroundLayer::blueGradient() {
    return gradient({Color::rgb255(120, 135, 150), Color::rgb255(57, 79, 96)}, {0.0, 1.0});
}

std::shared_ptr<GradientLayer> BackgroundLayer::greyGradient() {
    return gradient(
        {Color::white(0.9), Color::hsb(0.625, 0.0, 0.85), Color::hsb(0.625, 0.0, 0.7), Color::hsb(0.625, 0.0, 0.4)},
        {0.0, 0.02, 0.99, 1.0});
}

}  // namespace tovimar
