/*
 * Reads and writes the 36-character 8-4-4-4-12 form as 16 bytes, two hexadecimal digits per byte,
 * high half first.
 */
#include "platform/text/Uuid.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// These are the indices of the four dashes: after 8 digits, and then after each group of 4 digits
// plus its dash.
bool dashAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (dashAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        auto& byte = uuid.bytes_[nibble / 2];
        // An even nibble sets the high half and clears what was there; an odd one adds the low
        // half. For "3F", 3<<4 gives 0x30, then 0x30|0xF gives 0x3F.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? v << 4 : byte | v);
        ++nibble;
    }
    return uuid;
}

std::string Uuid::uuidString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // The dashes come before bytes 4, 6, 8 and 10, that is after 8, 12, 16 and 20 digits,
        // which matches dashAt.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[bytes_[i] >> 4];
        out += kDigits[bytes_[i] & 0xF];
    }
    return out;
}

}  // namespace platform
