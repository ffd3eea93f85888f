#pragma once
// JSON through nlohmann/json. Every JSON text the app takes from outside (a
// bundle's Info.json, settings, stored files, page messages, server replies,
// push payloads) is read here and nowhere else: one parse that never throws
// and that refuses a text nesting arrays and objects deeper than
// kJsonMaxDepth, so that no input can exhaust the stack of whatever walks the
// value later (a copy, a dump, a comparison).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// The deepest nesting of arrays and objects a JSON text may have: far past
// what any reply, payload or stored file of the app holds.
inline constexpr std::size_t kJsonMaxDepth = 256;

struct JsonRead {
    std::optional<Json> value;
    // Said of the text when it gives no value: "is not JSON (syntax error
    // ...)", "nests arrays and objects deeper than 256 levels".
    std::string fault;
};

// The text read as JSON, or why it cannot be.
JsonRead readJson(std::string_view text);

// No value when the text is not valid JSON or nests deeper than kJsonMaxDepth.
inline std::optional<Json> parseJson(std::string_view text) { return readJson(text).value; }

// The same as a value: null when the text gives none (for readers that look
// for their keys and take anything else as missing).
inline Json parseJsonOrNull(std::string_view text) { return parseJson(text).value_or(Json()); }

// Stores the system keeps in the home (monitored regions, scheduled notices)
// are JSON objects of lists of entries; a damaged store loses the entries it
// cannot read, never the app.

// The list under `key` of a stored object, not copied; an empty list when it is
// missing or not a list.
inline const Json& storedList(const Json& doc, const char* key) {
    static const Json empty = Json::array();
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? *it : empty;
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
