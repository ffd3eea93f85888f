#pragma once
// A universally unique identifier (128 bits) in its text form: 32 hexadecimal
// digits in groups of 8-4-4-4-12 joined by "-". The text form is upper-case,
// as the platform writes it; parsing takes either letter case.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Uuid {
public:
    // None when `text` is not 36 characters of that form.
    static std::optional<Uuid> parse(std::string_view text);
    // The upper-case text form.
    std::string uuidString() const;
    bool operator==(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace platform
