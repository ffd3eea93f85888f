// Feeds any bytes as a book's NCX file. Nothing may crash, and titles and
// targets always come in pairs.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "reading/TableOfContents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto toc = tovimar::reading::parseTableOfContents(std::string(reinterpret_cast<const char*>(data), size));
    if (toc.content_toc.size() != toc.content_toc2.size()) std::abort();
    return 0;
}
