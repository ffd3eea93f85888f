#pragma once
// JSON through nlohmann/json, with a parse that never throws.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// No value when the text is not valid JSON.
inline std::optional<Json> parseJson(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Stores the system keeps in the home (monitored regions, scheduled notices)
// are JSON objects of lists of entries; a damaged store loses the entries it
// cannot read, never the app.

// The list under `key` of a stored object; an empty list when it is missing or
// not a list.
inline Json storedList(const Json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? *it : Json::array();
}

// Reads one stored field into `out` when it has the expected type; a missing
// field keeps the default, a field of another type marks the entry damaged.
template <class T>
bool storedField(const Json& entry, const char* key, T& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if constexpr (std::is_same_v<T, Json>) {
        // Any value.
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!it->is_number()) return false;
    } else {
        // A whole number within the range of T.
        using Limits = std::numeric_limits<T>;
        if (it->is_number_unsigned()) {
            if (it->template get<std::uint64_t>() > std::uint64_t(Limits::max())) return false;
        } else {
            if (!it->is_number_integer()) return false;
            auto v = it->template get<std::int64_t>();
            if (v < Limits::min() || v > Limits::max()) return false;
        }
    }
    out = it->template get<T>();
    return true;
}

}  // namespace platform
