#pragma once
// JSON through nlohmann/json, with a parse that never throws.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// No value when the text is not valid JSON.
inline std::optional<Json> parseJson(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace platform
