#pragma once
// Text placed inside XML documents the app sends (SOAP bodies): escaped as
// character data, or wrapped as CDATA with any "]]>" split so it cannot end
// the section early.

#include <string>
#include <string_view>

#include "platform/text/TextEscape.h"

namespace tovimar {

using platform::escapeXmlText;
// "<![CDATA[" + text + "]]>", with each "]]>" inside split across two sections.
std::string cdataSection(std::string_view text);

}  // namespace tovimar
