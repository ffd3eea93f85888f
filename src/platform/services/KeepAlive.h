#pragma once
// The keep-alive registry: objects that go on working when nobody else holds
// them (a screen dismissed or never shown while its request runs, an overlay
// whose view is shown but whose controller nobody keeps) are held here until
// they say their work has ended. One registry per environment, so whatever a
// run leaves held goes with it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class KeepAlive {
public:
    static KeepAlive& current();

    // Holds `object` (once, however often it is kept) under a name for dumps.
    void keep(std::shared_ptr<void> object, const std::string& name = "");
    // Lets go of `object`; false when it was not held. It may be destroyed at
    // once, so a caller releasing itself touches nothing of itself afterwards.
    bool release(const void* object);
    bool holds(const void* object) const;
    std::size_t count() const { return held_.size(); }
    std::vector<std::string> names() const;

private:
    struct Held {
        std::shared_ptr<void> object;
        std::string name;
    };
    std::vector<Held> held_;
};

}  // namespace platform
