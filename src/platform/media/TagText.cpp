#include "platform/media/TagText.h"

#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"

namespace platform {

namespace {

// A code page whose letters Latin-1 reads rightly enough (ASCII, Latin-1 and
// Windows-1252, which the table of labels reads as one, Latin-9, UTF-8).
bool isLatinCodePage(const std::string& charset) {
    auto encoding = encodingForLabel(charset);
    return encoding == "windows-1252" || encoding == "ISO-8859-15" || encoding == "UTF-8";
}

// Valid UTF-8 whose characters all lie below U+0100: the bytes it was widened
// from, one per character. None when a character lies above U+00FF.
std::optional<std::string> narrowLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            auto d = static_cast<unsigned char>(utf8[++i]);
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (d & 0x3F)));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Legacy text of a non-Latin script is mostly bytes above 127; Latin text of
// Western Europe (which Latin-1 reads rightly) has a few accented letters only.
bool mostlyHighLetters(std::string_view bytes) {
    std::size_t high = 0, letters = 0;
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            ++high;
            ++letters;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            ++letters;
        }
    }
    return high > 0 && high * 2 >= letters;
}

}  // namespace

std::string tagTextToUtf8(std::string_view text) {
    if (isValidUtf8(text)) {
        auto narrow = narrowLatin1(text);
        if (!narrow || *narrow == text || !mostlyHighLetters(*narrow)) return std::string(text);
        auto charset = detectCharset(*narrow);
        if (!charset || isLatinCodePage(*charset)) return std::string(text);
        return convertToUtf8(*narrow, *charset).value_or(std::string(text));
    }
    return legacyTextToUtf8(text);
}

}  // namespace platform
