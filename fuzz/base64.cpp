// Feeds any bytes to the Base64 decoder and encoder and checks that they agree.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/Crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace crypto = platform::crypto;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto decoded = crypto::base64Decode(text)) {
        if (decoded->size() > text.size()) std::abort();
        if (crypto::base64Decode(crypto::base64Encode(*decoded)) != decoded) std::abort();
    }
    const std::string encoded = crypto::base64Encode(text);
    if (encoded.size() != 4 * ((text.size() + 2) / 3)) std::abort();
    if (crypto::base64Decode(encoded) != text) std::abort();
    return 0;
}
