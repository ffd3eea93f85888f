#pragma once
// Bodies of the type "application/x-www-form-urlencoded": pairs written as
// name "=" value joined by "&", each part percent-encoded (every byte but
// letters, digits and "-._~"), and read back the same way ("+" read as a blank).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

std::string formEncode(const FormPairs& pairs);
// The pairs of a body; none when an escape is malformed.
std::optional<FormPairs> formDecode(std::string_view body);

}  // namespace platform
