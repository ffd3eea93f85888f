// Feeds any bytes to the parser of challenge and credentials headers
// (WWW-Authenticate, Authorization) that the URL connection reads from servers.
// It must end, read nothing past the text, and give schemes and parameter names
// that are tokens, names lower-cased.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzWorld.h"
#include "platform/net/UrlConnection.h"

namespace {

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto items = platform::parseAuthHeader(text);
    fuzz::check(items.size() <= text.size());
    for (const auto& item : items) {
        fuzz::check(isToken(item.scheme));
        for (const auto& [name, value] : item.params) {
            fuzz::check(isToken(name));
            for (char c : name) fuzz::check(!(c >= 'A' && c <= 'Z'));
            fuzz::check(value.size() <= text.size());
        }
    }
    return 0;
}
