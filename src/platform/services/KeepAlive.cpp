#include "platform/services/KeepAlive.h"

#include <algorithm>

#include "platform/core/Environment.h"

namespace platform {

KeepAlive& KeepAlive::current() { return Environment::current().service<KeepAlive>(); }

void KeepAlive::keep(std::shared_ptr<void> object, const std::string& name) {
    if (!object || holds(object.get())) return;
    held_.push_back({std::move(object), name});
}

bool KeepAlive::release(const void* object) {
    auto it = std::find_if(held_.begin(), held_.end(), [object](const Held& h) { return h.object.get() == object; });
    if (it == held_.end()) return false;
    // Destroy outside the list: the object's destructor may keep or release others.
    std::shared_ptr<void> last = std::move(it->object);
    held_.erase(it);
    last.reset();
    return true;
}

bool KeepAlive::holds(const void* object) const {
    return std::any_of(held_.begin(), held_.end(), [object](const Held& h) { return h.object.get() == object; });
}

std::vector<std::string> KeepAlive::names() const {
    std::vector<std::string> out;
    for (const auto& h : held_) out.push_back(h.name);
    return out;
}

}  // namespace platform
