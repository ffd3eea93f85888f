// Feeds any bytes to the keychain store as its file. Reads must not crash; a
// store that cannot be read is never overwritten by a write (nothing is lost);
// a store that can be read takes the new password and gives it back.

#include "platform/services/Keychain.h"

#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/core/Sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("keychain");
    auto& keychain = platform::Keychain::shared();
    world.write(keychain.file(), data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);

    std::string readError;
    auto existing = keychain.passwordForService("Fuzz", "incoding", &readError);
    bool readable = existing.has_value() || readError.empty();
    std::string writeError;
    bool written = keychain.setPassword("0A1B-2C3D", "Fuzz", "incoding", &writeError);
    if (!readable) {
        fuzz::check(!written);
        fuzz::check(platform::readFile(keychain.file()) == before);
    } else {
        fuzz::check(written);
        fuzz::check(keychain.passwordForService("Fuzz", "incoding") == "0A1B-2C3D");
    }
    return 0;
}
