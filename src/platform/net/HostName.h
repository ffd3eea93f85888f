#pragma once
// Host names as a server field of a page's payload may give them.

#include <string_view>

namespace platform {

// Whether `host` is a bare host name: letters, digits, dots and hyphens (not
// starting with a dot or a hyphen), with an optional port of up to five digits;
// nothing that could carry a path, a query, credentials or another host.
bool isBareHostName(std::string_view host);

}  // namespace platform
