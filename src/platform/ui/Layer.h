#pragma once
// Layers: the drawing state of a view (background, border, corner radius,
// shadow, sublayers such as gradients). Nothing is drawn; state is kept.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Transition.h"

namespace platform::ui {

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();
    virtual std::string kind() const { return "Layer"; }

    Rect frame;
    OptColor backgroundColor;
    double borderWidth = 0;
    OptColor borderColor;
    double cornerRadius = 0;
    bool masksToBounds = false;
    double opacity = 1;
    OptColor shadowColor;
    double shadowOpacity = 0;
    double shadowRadius = 3;
    Size shadowOffset{0, -3};
    bool hidden = false;
    std::string name;

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    Layer* superlayer() const { return superlayer_; }

    // Transitions by key; a new one under a key replaces the old. Adding one
    // records a "transition" event; setAnimation keeps it without an event (the
    // platform's own modal transitions on the window's layer).
    void addAnimation(const Transition& transition, const std::string& key);
    void setAnimation(const Transition& transition, const std::string& key) { animations_[key] = transition; }
    const Transition* animationForKey(const std::string& key) const;
    const std::map<std::string, Transition>& animations() const { return animations_; }
    void removeAnimationForKey(const std::string& key) { animations_.erase(key); }
    void removeAllAnimations() { animations_.clear(); }

private:
    std::map<std::string, Transition> animations_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
};

class GradientLayer : public Layer {
public:
    std::string kind() const override { return "GradientLayer"; }
    std::vector<Color> colors;
    std::vector<double> locations;
    // Default axis: top edge to bottom edge, in unit coordinates.
    Point startPoint{0.5, 0.0};
    Point endPoint{0.5, 1.0};
};

}  // namespace platform::ui
