#include "platform/CrossAppIdentifier.h"

#include <cstdio>
#include <random>

#include "platform/Environment.h"
#include "platform/Sandbox.h"

namespace platform {

std::string makeUuidString() {
    std::random_device rd;
    unsigned char b[16];
    for (auto& byte : b) byte = static_cast<unsigned char>(rd() & 0xFF);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

CrossAppIdentifier& CrossAppIdentifier::shared() { return Environment::current().service<CrossAppIdentifier>(); }

std::string CrossAppIdentifier::value() {
    if (!value_.empty()) return value_;
    auto file = Sandbox::current().library() / "cross-app-identifier";
    if (auto stored = readFile(file); stored && stored->size() == 36) {
        value_ = *stored;
    } else {
        value_ = makeUuidString();
        writeFileAtomically(file, value_);
    }
    return value_;
}

}  // namespace platform
