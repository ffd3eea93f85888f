#pragma once
// The keep-alive registry: objects that go on working when nobody else holds
// them (a screen dismissed or never shown while its request runs, an overlay
// whose view is shown but whose controller nobody keeps) are held here for as
// long as a hold on them lives. One registry per environment, so whatever a
// run leaves held goes with it.
//
// A hold is a token whose lifetime is the work: kept in a member while the
// object waits for callbacks, or in the closure of a delayed step. Ending it
// (end(), or its last copy going) lets go of the object at the next turn of
// the main run loop, never at once, so no call can end the object it is called
// on: a method that ends its object's hold may go on using the object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class KeepAlive {
    struct State;

public:
    // A hold on one object. Copies share the hold; it ends with the last copy.
    class Hold {
    public:
        Hold() = default;
        // Ends the hold now (for every copy); nothing when it has ended.
        void end();
        bool active() const;

    private:
        friend class KeepAlive;
        struct Token;
        explicit Hold(std::shared_ptr<Token> token) : token_(std::move(token)) {}
        std::shared_ptr<Token> token_;
    };

    KeepAlive();
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    static KeepAlive& current();

    // Holds `object` under a name for dumps until the hold ends.
    [[nodiscard]] Hold keep(std::shared_ptr<void> object, const std::string& name = "");
    // Whether some hold on `object` lives.
    bool holds(const void* object) const;
    // The number of live holds, and their names.
    std::size_t count() const;
    std::vector<std::string> names() const;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
