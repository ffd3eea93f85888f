// The one translation unit that compiles the stb image decoder and encoder.
// Other code includes their headers without the implementation macros. Both
// work in memory only: the app reads pictures from bytes and encodes them to
// bytes, and stores what it keeps through the write seam, so stb's own file
// reader and writer (stdio) are left out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
// The PNG writer's deflate is zlib's, not stb's own: stb's searches every
// earlier match at length, which makes the large, mostly even images the
// screens draw (a map's route over a clear layer) slow to encode, where zlib
// cuts the search short. The image is the same; only its compressed bytes
// differ, and they are the same for the same pixels each run.
#include <climits>
#include <cstdlib>

#include <zlib.h>
namespace {
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int) {
    if (length < 0) return nullptr;
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) != Z_OK || size > INT_MAX) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
}  // namespace
#define STBIW_ZLIB_COMPRESS zlibCompress
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop
