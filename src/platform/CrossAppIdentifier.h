#pragma once
// The cross-app device identifier: one text per device that every app of the
// device reads alike. Here it is made once (a random UUID) and kept in the
// sandbox, so it stays the same from one launch to the next.

#include <string>

namespace platform {

class CrossAppIdentifier {
public:
    static CrossAppIdentifier& shared();
    std::string value();

private:
    std::string value_;
};

// A random UUID in its standard text form (upper-case hexadecimal with hyphens).
std::string makeUuidString();

}  // namespace platform
