#pragma once
// The cross-app device identifier: one text per device that every app of the
// device reads alike. The simulated device has a fixed one, as it has a fixed
// vendor identifier; the host and tests may set another.

#include <string>

namespace platform {

class CrossAppIdentifier {
public:
    static CrossAppIdentifier& shared();
    const std::string& value() const { return value_; }
    void setValue(std::string v) { value_ = std::move(v); }

private:
    std::string value_ = "3F2C8A71-5D4E-4B9A-A6C0-9E1B7D2F4A85";
};

}  // namespace platform
