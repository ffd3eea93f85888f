#pragma once
// Tag texts in legacy character sets. Media files and radio streams carry tags
// in whatever code page their maker used (a Cyrillic ID3v1 title, a stream
// title in Windows-1251). These helpers turn such bytes into UTF-8: the code
// page is detected with uchardet and the bytes are converted with ICU (the
// text family's TextEncoding).

#include <string>
#include <string_view>

#include "platform/text/TextEncoding.h"

namespace platform {

// A tag value as UTF-8:
// - valid UTF-8 stays as it is, except text the demuxer widened from a legacy
//   code page as if it were Latin-1 (every character below U+0100 and most
//   letters above U+007F): its bytes are detected again and converted when
//   uchardet names another code page;
// - anything else is detected and converted, and read as Windows-1252 when the
//   detection fails, so the result is always valid UTF-8.
std::string tagTextToUtf8(std::string_view text);

}  // namespace platform
