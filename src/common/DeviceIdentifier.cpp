/*
 * Returns the identifier kept in the keychain under the bundle name and a fixed account, storing
 * the vendor identifier there on the first call so that later calls return that same value.
 */
#include "common/DeviceIdentifier.h"

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/Keychain.h"

namespace tovimar {

std::string keychainDeviceIdentifier() {
    auto& env = platform::Environment::current();
    std::string service = env.bundle().infoString("CFBundleName").value_or("");
    const std::string account = "incoding";
    auto& keychain = platform::Keychain::shared();
    if (auto stored = keychain.passwordForService(service, account)) return *stored;
    // Reached only when no entry is stored; the fresh identifier is returned whether or not
    // storing it succeeds.
    std::string identifier = env.device().vendorIdentifier();
    keychain.setPassword(identifier, service, account);
    return identifier;
}

}  // namespace tovimar
