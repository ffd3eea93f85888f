// Feeds any bytes to the escaping of transcript texts. Whatever a page, a push
// or a server sends, the escaped text holds no control character, no line or
// paragraph separator and no byte that is not UTF-8, so it cannot start a line
// of its own; a quoted text ends only at its closing quote.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzWorld.h"
#include "platform/core/Recorder.h"
#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"

namespace {

void checkOneLine(std::string_view text) {
    fuzz::check(platform::isValidUtf8(text));
    char32_t cp = 0;
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        n = platform::utf8SequenceAt(text, i, cp);
        fuzz::check(n > 0);
        fuzz::check(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F) && cp != 0x2028 && cp != 0x2029);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkOneLine(platform::escapeControlCharacters(text));
    checkOneLine(platform::transcriptLine(platform::Event{"alert", text, 1.5}));

    const std::string quoted = platform::quoteText(text);
    checkOneLine(quoted);
    fuzz::check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    // Inside the quotes every quote is escaped.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\') {
            ++i;
            continue;
        }
        fuzz::check(quoted[i] != '"');
    }
    return 0;
}
