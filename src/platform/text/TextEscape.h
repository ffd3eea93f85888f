#pragma once
// Escaping of text placed inside scripts and markup the app produces.

#include <string>
#include <string_view>

namespace platform {

// Text for use inside a JavaScript string literal delimited by ' or ": quotes,
// backslashes, line breaks, control characters, "<" and ">" and the two
// Unicode line separators are escaped, so the text can neither end its string
// nor close a script element.
std::string escapeJsString(std::string_view text);

// Text for use as XML (or HTML) character data or attribute values.
std::string escapeXmlText(std::string_view text);

}  // namespace platform
