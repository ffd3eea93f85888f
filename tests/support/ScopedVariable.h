#pragma once
// An environment variable set to a value, or taken away, for as long as the
// object lives; what it was comes back after.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace tovimar::test {

class ScopedVariable {
public:
    // `value` none: the variable is unset meanwhile.
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* v = std::getenv(name_.c_str())) saved_ = v;
        set(value);
    }
    ~ScopedVariable() { set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace tovimar::test
