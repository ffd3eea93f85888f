/*
 * Keeps observers in the order they registered, each with an id from a rising counter and a shared
 * handler. A token removes its entry by id. post delivers to every observer whose name is empty or
 * matches. A token holds a weak pointer to the centre's alive_ object, so resetting a token that
 * outlives its centre does nothing.
 */
#include "platform/core/NotificationCenter.h"

#include "platform/core/Environment.h"

namespace platform {

ObserverToken::ObserverToken(ObserverToken&& o) noexcept : alive_(std::move(o.alive_)), center_(o.center_), id_(o.id_) {
    o.center_ = nullptr;
    o.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& o) noexcept {
    if (this != &o) {
        reset();
        alive_ = std::move(o.alive_);
        center_ = o.center_;
        id_ = o.id_;
        o.center_ = nullptr;
        o.id_ = 0;
    }
    return *this;
}

void ObserverToken::reset() {
    // A moved-from or default token has id 0. An expired alive_ means the centre is gone, so
    // center_ is not touched.
    if (id_ != 0 && center_ && !alive_.expired()) center_->remove(id_);
    center_ = nullptr;
    id_ = 0;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() { return Environment::current().notifications(); }

ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler) {
    std::uint64_t id = nextId_++;
    observers_.push_back({id, name, std::make_shared<Handler>(std::move(handler))});
    return ObserverToken(alive_, this, id);
}

void NotificationCenter::remove(std::uint64_t id) {
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void NotificationCenter::post(const std::string& name, std::any object, nlohmann::json userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
    // Every post is recorded, even one that no observer hears.
    posted_.push_back(n.name);
    // Copy the matching handlers first: an observer may add or remove observers.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
    for (const auto& o : observers_)
        if (o.name.empty() || o.name == n.name) targets.emplace_back(o.id, o.handler);
    for (auto& [id, h] : targets) {
        // A handler removed by an earlier handler in the same post is skipped. One added during
        // the post is not in targets, so it first hears the next post. The copied shared_ptr keeps
        // a handler alive while it runs, even if it removes itself.
        bool stillThere = false;
        for (const auto& o : observers_)
            if (o.id == id) stillThere = true;
        if (stillThere) (*h)(n);
    }
}

}  // namespace platform
