#pragma once
// The notification centre: named notifications with an optional object and user
// info, delivered synchronously to observers in the order they registered.
// Observation ends when the token is destroyed or reset.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
    std::string name;
    std::any object;          // the sender or payload object, when one is given
    nlohmann::json userInfo;  // null when there is none
};

class NotificationCenter;

class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept;
    ObserverToken& operator=(ObserverToken&&) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }
    void reset();
    bool active() const { return id_ != 0; }

private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<void> alive, NotificationCenter* c, std::uint64_t id)
        : alive_(std::move(alive)), center_(c), id_(id) {}
    std::weak_ptr<void> alive_;
    NotificationCenter* center_ = nullptr;
    std::uint64_t id_ = 0;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    static NotificationCenter& defaultCenter();

    // Observes `name` (an empty name observes every notification).
    [[nodiscard]] ObserverToken addObserver(const std::string& name, Handler handler);
    void post(const std::string& name, std::any object = {}, nlohmann::json userInfo = nullptr);
    void post(const Notification& n);

    // Names posted so far, in order (for tests and the transcript).
    const std::vector<std::string>& postedNames() const { return posted_; }

private:
    friend class ObserverToken;
    void remove(std::uint64_t id);
    struct Observer {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Observer> observers_;
    std::vector<std::string> posted_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
