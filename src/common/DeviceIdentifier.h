#pragma once
// The device identifier that the push registration and the pages receive: the
// vendor identifier, kept once in the keychain (service: the bundle name,
// account "incoding") and reused ever after, so it survives a change of the
// vendor identifier.

#include <string>

namespace tovimar {

// The stored identifier; the first time, the vendor identifier, which is then
// stored. A failure to store is not reported: the fresh identifier serves.
std::string keychainDeviceIdentifier();

}  // namespace tovimar
