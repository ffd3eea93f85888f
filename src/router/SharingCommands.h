#pragma once
// Handlers of the sharing and social-network account commands: a picture saved
// and offered for sharing, and the social-network login and log-out:
// `coloringbooksu`, `facebooklogout`, `facebooklogin`, `social`.

#include <optional>
#include <span>
#include <string_view>

#include "platform/ui/Image.h"
#include "router/CommandTable.h"

namespace tovimar::router::sharing {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// The picture a `coloringbooksu` URL carries: all the text after its first
// "booksu", read as Base64 with every character outside the alphabet skipped
// (the ":" after the scheme included), then as an image. None when the bytes
// are no picture.
std::optional<platform::ui::Image> sharedPicture(std::string_view absolute);

}  // namespace tovimar::router::sharing
