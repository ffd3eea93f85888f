/*
 * Checks the name before the first colon, then any port after it, character by character.
 */
#include "platform/net/HostName.h"

#include <cctype>

namespace platform {

bool isBareHostName(std::string_view host) {
    auto colon = host.find(':');
    std::string_view name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    if (colon == std::string_view::npos) return true;
    std::string_view port = host.substr(colon + 1);
    // The port is judged by its digits only: "host:" and "host:123456" fail, and "host:99999"
    // passes.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace platform
