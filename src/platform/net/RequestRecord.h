#pragma once
// The record of HTTP requests shows each request's method and address. A key
// that a request must carry in its query string is named here once, and the
// record shows "<secret>" in its place; the request itself still carries it.

#include <string>

namespace platform {

void maskInRequestRecord(const std::string& secret);

}  // namespace platform
