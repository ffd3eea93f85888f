/*
 * Keeps a tree of layers: each parent owns its children through shared pointers, and each child
 * points back through a raw superlayer pointer. Every method keeps these two links consistent.
 * Animations are stored by key.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/core/Recorder.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

Layer::~Layer() {
    // A child that outlives its parent is left with a null superlayer instead of a pointer to
    // freed memory.
    for (auto& l : sublayers_) l->superlayer_ = nullptr;
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Moving a layer: keep it alive while it leaves its old superlayer.
    std::shared_ptr<Layer> keep = layer;
    // A layer that is already a child here is removed first, so the index applies to the shortened
    // list.
    if (layer->superlayer_) layer->removeFromSuperlayer();
    // For example, an index of 10 with three sublayers appends at the end.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    superlayer_ = nullptr;
    auto& list = parent->sublayers_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
    if (it != list.end()) list.erase(it);  // may destroy this layer: touch nothing after
}

void Layer::addAnimation(const Transition& transition, const std::string& key) {
    animations_[key] = transition;
    // The recorded line is the transition's description, with " key=NAME" added only for a
    // non-empty key.
    record("transition", transition.describe() + (key.empty() ? "" : " key=" + key));
}

const Transition* Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : &it->second;
}

std::string Transition::describe() const {
    std::string line = type;
    if (!subtype.empty()) line += " " + subtype;
    return line + " " + formatNumber(duration) + "s";
}

}  // namespace platform::ui
