#pragma once
// The characters of an HTTP token (RFC 7230 tchar): header names, methods and
// authentication scheme and parameter names.

#include <cctype>
#include <string_view>

namespace platform {

inline bool isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace platform
