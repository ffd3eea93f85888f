/*
 * Keeps objects alive in a per-registry list of entries, each with an id, the object as
 * shared_ptr<void> and a dump name. keep() adds an entry and returns a Hold whose shared Token
 * knows the registry only weakly, plus the entry's id. Ending the token removes the entry and
 * posts its last reference to the run loop, so the object is released on the next turn. The
 * registry's destructor empties the list before releasing the objects.
 */
#include "platform/services/KeepAlive.h"

#include <algorithm>

#include "platform/core/Environment.h"

namespace platform {

struct KeepAlive::State {
    struct Held {
        std::uint64_t id;
        std::shared_ptr<void> object;
        std::string name;
    };
    std::vector<Held> held;
    std::uint64_t nextId = 1;
};

struct KeepAlive::Hold::Token {
    std::weak_ptr<State> state;
    std::uint64_t id = 0;
    ~Token() { end(); }
    void end();
};

void KeepAlive::Hold::Token::end() {
    auto registry = state.lock();
    // Dropping the registry link first makes a second end() return at once and makes active()
    // false for every copy.
    state.reset();
    if (!registry) return;
    auto& held = registry->held;
    auto it = std::find_if(held.begin(), held.end(), [this](const State::Held& h) { return h.id == id; });
    // The entry may already be gone if the registry was emptied.
    if (it == held.end()) return;
    std::shared_ptr<void> last = std::move(it->object);
    held.erase(it);
    // The object goes at the next turn, after whatever call ended its hold has
    // returned; without a run loop (the environment is ending) it goes now.
    if (Environment::hasCurrent()) Environment::current().runLoop().post([last = std::move(last)] {});
}

void KeepAlive::Hold::end() {
    if (token_) token_->end();
}

bool KeepAlive::Hold::active() const { return token_ && !token_->state.expired(); }

KeepAlive::KeepAlive() : state_(std::make_shared<State>()) {}

// After state_ is reset, every token's weak link has expired, so a hold ended from a held object's
// destructor returns at once.
KeepAlive::~KeepAlive() {
    // Held objects go outside the list: their destructors may end other holds.
    std::vector<State::Held> last = std::move(state_->held);
    state_.reset();
    last.clear();
}

KeepAlive& KeepAlive::current() { return Environment::current().service<KeepAlive>(); }

KeepAlive::Hold KeepAlive::keep(std::shared_ptr<void> object, const std::string& name) {
    auto token = std::make_shared<Hold::Token>();
    // A null object gets a token with no registry: nothing is held and active() is false.
    if (!object) return Hold(token);
    token->state = state_;
    // Ids start at 1, so a token's default id of 0 never matches an entry.
    token->id = state_->nextId++;
    state_->held.push_back({token->id, std::move(object), name});
    return Hold(std::move(token));
}

bool KeepAlive::holds(const void* object) const {
    return std::any_of(state_->held.begin(), state_->held.end(),
                       [object](const State::Held& h) { return h.object.get() == object; });
}

std::size_t KeepAlive::count() const { return state_->held.size(); }

std::vector<std::string> KeepAlive::names() const {
    std::vector<std::string> out;
    for (const auto& h : state_->held) out.push_back(h.name);
    return out;
}

}  // namespace platform
