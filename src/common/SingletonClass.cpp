#include "common/SingletonClass.h"

#include <mutex>

#include "platform/core/Environment.h"

namespace tovimar {

SingletonClass& SingletonClass::singleton() {
    // The environment's service registry is touched under a lock so that a first
    // call from any thread makes exactly one instance.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return platform::Environment::current().service<SingletonClass>();
}

}  // namespace tovimar
