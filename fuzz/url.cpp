// Feeds any bytes to Url::parse, the percent decoders and escapers and file URLs,
// and checks what each promises.

#include "platform/net/Url.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto url = platform::Url::parse(text)) {
        check(url->absoluteString() == text);
        check(url->resourceSpecifier().size() <= text.size());
        (void)url->path();
        (void)url->lastPathComponent();
        (void)url->isFileUrl();
        if (url->port()) check(*url->port() >= 0 && *url->port() <= 65535);
    }

    if (auto decoded = platform::percentDecodeUtf8(text)) {
        check(platform::isValidUtf8(*decoded));
        check(decoded->size() <= text.size());
    }
    if (auto decoded = platform::percentDecodeAscii(text)) {
        for (unsigned char c : *decoded) check(c < 128);
    }

    const std::string component = platform::percentEscapeComponent(text);
    for (unsigned char c : component) check(c < 128);
    if (platform::isValidUtf8(text)) check(platform::percentDecodeUtf8(component) == text);

    // A whole-URL escaping of text without "%" or "#" holds only characters a URL
    // may hold (its structure, such as a port, may still be wrong).
    if (text.find_first_of("%#") == std::string::npos)
        check(platform::Url::parse("a:/x" + platform::percentEscapeUrl(text)).has_value());

    // A file URL never fails, and gives its path back when the path is text.
    platform::Url file = platform::Url::fileUrl(text);
    check(file.isFileUrl());
    check(!file.hasQuery() && !file.hasFragment() && file.host().empty());
    if (platform::isValidUtf8(text)) check(file.path() == (!text.empty() && text[0] == '/' ? text : "/" + text));
    return 0;
}
