#pragma once
// Digests and Base64, through OpenSSL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

std::string md5Hex(std::string_view data);
std::string sha1Hex(std::string_view data);
std::string sha256Hex(std::string_view data);
std::string sha512Hex(std::string_view data);
std::vector<std::uint8_t> sha1(std::string_view data);

std::string base64Encode(std::string_view data);
// Standard alphabet; white space is skipped. Gives no value on any other
// character or a wrong length.
std::optional<std::string> base64Decode(std::string_view text);
// Lenient decoding for Base64 that arrives wrapped in other text (a URL, a
// line-broken mail body): every character outside the standard alphabet is
// skipped, and the first "=" ends the data. A last group of two or three
// characters gives one or two bytes; a lone last character gives none.
std::string base64DecodeLenient(std::string_view text);

std::string toHex(const std::uint8_t* data, std::size_t size);

}  // namespace platform::crypto
