// Images: the PNG and JPEG encoders read back by stb, and the image loader of
// image views against a loopback server (placeholder, arrival, time-out, size
// cap, a view gone before the answer, addresses that are not fetched).

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "UiFixture.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "support/LoopbackServer.h"

using namespace platform::ui;
using tovimar::test::LoopbackServer;
using tovimar::test::ServerReply;
using uitest::UiTest;

namespace {

// A w x h picture whose every pixel differs from its neighbours.
std::vector<unsigned char> gradient(int w, int h) {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 60),
                                     static_cast<unsigned char>(100), static_cast<unsigned char>(255 - x)});
    return rgba;
}

std::vector<unsigned char> decode(const std::string& bytes, int& w, int& h) {
    int comp = 0;
    stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                       &w, &h, &comp, 4);
    if (!p) return {};
    std::vector<unsigned char> out(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(p);
    return out;
}

// A 24-bit BMP header claiming `width` x `height` pixels, followed by 16 bytes of
// pixel data (decoders fill the rest).
std::string bmpHeader(std::int32_t width, std::int32_t height) {
    std::string bytes = "BM";
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(70, 4), put(0, 4), put(54, 4);  // file size, reserved, offset of the pixels
    put(40, 4), put(static_cast<std::uint32_t>(width), 4), put(static_cast<std::uint32_t>(height), 4);
    put(1, 2), put(24, 2), put(0, 4), put(0, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    return bytes + std::string(16, '\0');
}

// An RLE TGA header of 32-bit pixels claiming `side` x `side`, with 27 bytes after it.
std::string tgaHeader(std::uint16_t side) {
    std::string bytes("\0\0\x0A\0\0\0\0\0\0\0\0\0", 12);
    for (int i = 0; i < 2; ++i) bytes += {static_cast<char>(side & 0xFF), static_cast<char>(side >> 8)};
    return bytes + "\x20\x28" + std::string(27, '\0');
}

}  // namespace

class ImageEncoding : public UiTest {};

TEST_F(ImageEncoding, EncodersRefuseSizesTheirFormatCannotHold) {
    struct Case {
        int width, height;
        bool jpeg;
    };
    // JPEG keeps each side in 16 bits: 458,754 rows would be written as 2.
    for (const Case& c : {Case{2, 458754, false}, Case{1, 65536, false}, Case{65536, 1, false}, Case{1, 65535, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto image = Image::fromData(bmpHeader(c.width, c.height));
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->pixels());
        auto png = image->pngData();
        ASSERT_TRUE(png);
        for (const auto& encoded : {png, image->jpegData(1.0)}) {
            if (!encoded) continue;
            auto again = Image::fromData(*encoded);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->size, image->size);
        }
        EXPECT_EQ(image->jpegData(1.0).has_value(), c.jpeg);
    }
}

TEST_F(ImageEncoding, HeadersClaimingMorePixelsThanTheCapAreNotDecoded) {
    // 16,000 x 16,000 from 45 bytes: a gigabyte of pixels, seconds of decoding.
    auto huge = Image::fromData(tgaHeader(16000));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->size, (Size{16000, 16000}));
    EXPECT_FALSE(huge->pixels());
    EXPECT_FALSE(huge->pngData());
    EXPECT_FALSE(huge->jpegData(1.0));
    // Under the default cap a picture of the same kind decodes.
    EXPECT_EQ(Image::fromData(tgaHeader(64))->pixels()->rgba.size(), 64u * 64u * 4u);

    // The cap is a setting, counted in pixels.
    auto small = Image::fromPixels(5, 3, gradient(5, 3));
    env().settings().set(Image::kMaxPixelsKey, "14");
    EXPECT_FALSE(small->pixels());
    env().settings().set(Image::kMaxPixelsKey, "15");
    EXPECT_EQ(small->pixels()->rgba, gradient(5, 3));
}

TEST_F(ImageEncoding, PngKeepsEveryPixelAndTheSamePixelsGiveTheSameBytes) {
    auto pixels = gradient(5, 3);
    auto image = Image::fromPixels(5, 3, pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, (Size{5, 3}));
    auto png = image->pngData();
    ASSERT_TRUE(png);
    int w = 0, h = 0;
    EXPECT_EQ(decode(*png, w, h), pixels);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(Image::fromPixels(5, 3, pixels)->pngData(), png);

    // An image from a file encodes the file's pixels.
    auto file = writeBundleFile("pic.png", *png);
    EXPECT_EQ(Image::fromFile(file.string())->pngData(), png);
}

TEST_F(ImageEncoding, JpegKeepsTheSizeAndTheColoursWithinItsLoss) {
    std::vector<unsigned char> flat;
    for (int i = 0; i < 16 * 16; ++i) flat.insert(flat.end(), {200, 40, 90, 255});
    auto image = Image::fromPixels(16, 16, flat);
    auto jpeg = image->jpegData(1.0);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[1]), 0xD8);
    int w = 0, h = 0;
    auto back = decode(*jpeg, w, h);
    ASSERT_EQ(back.size(), flat.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], flat[i], 4) << i;
    EXPECT_EQ(image->jpegData(1.0), jpeg);
    EXPECT_LT(image->jpegData(0.1)->size(), jpeg->size());
}

TEST_F(ImageEncoding, AFileImageTakesItsSizeFromTheHeaderWhereverTheFormatPutsIt) {
    std::vector<unsigned char> flat;
    for (int i = 0; i < 7 * 5; ++i) flat.insert(flat.end(), {10, 20, 30, 255});
    auto picture = Image::fromPixels(7, 5, flat);
    ASSERT_TRUE(picture);
    std::string jpeg = *picture->jpegData(0.9);
    // A 30 000-byte application segment (as a camera's metadata is) between the
    // start marker and the frame header, holding a 1 x 1 frame header of its
    // own: the reader must skip the segment whole, not scan through it.
    const std::string decoy("\xFF\xC0\x00\x11\x08\x00\x01\x00\x01\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 19);
    std::string segment = "\xFF\xE1";
    std::size_t length = 30000;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += std::string(1000, 'm') + decoy;
    segment += std::string(length - 2 - 1000 - decoy.size(), 'm');
    std::string withMetadata = jpeg.substr(0, 2) + segment + jpeg.substr(2);
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"small.png", *picture->pngData(), true},
        {"small.jpg", jpeg, true},
        {"metadata.jpg", withMetadata, true},
        {"cut.png", picture->pngData()->substr(0, 12), false},
        {"text.png", "not a picture at all", false},
        {"empty.png", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::fromFile(writeBundleFile(c.name, c.bytes).string());
        ASSERT_EQ(image.has_value(), c.readable);
        if (c.readable) {
            EXPECT_EQ(image->size, (Size{7, 5}));
        }
    }
    EXPECT_FALSE(Image::fromFile((bundle_ / "missing.png").string()));
}

TEST_F(ImageEncoding, AnImageWithoutReadablePixelsEncodesToNothing) {
    Image named;
    named.name = "missing.png";
    EXPECT_FALSE(named.pngData());
    EXPECT_FALSE(named.jpegData(1));
    EXPECT_FALSE(Image::fromPixels(2, 2, std::vector<unsigned char>(15)));
    EXPECT_FALSE(Image::fromPixels(0, 2, {}));
}

class ImageLoading : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = std::make_shared<ImageView>(Rect(0, 0, 64, 64));
        placeholder = Image::fromData(uitest::pngBytes(1, 1));
        placeholder->name = "placeHolder.png";
    }
    // Runs the loop until the loader has nothing under way (real-time bound).
    bool settle() {
        return loop().runUntil([] { return ImageLoader::pendingCount() == 0; }, 10);
    }

    LoopbackServer server;
    std::shared_ptr<ImageView> view;
    std::optional<Image> placeholder;
};

TEST_F(ImageLoading, PlaceholderFirstThenThePicture) {
    server.reply("/pic.png", ServerReply{200, uitest::pngBytes(8, 6), "image/png", {}});
    std::optional<Error> error;
    bool done = false;
    ImageLoader::setImageWithURL(view, server.url("/pic.png"), placeholder, [&](const auto& image, const auto& e) {
        done = true;
        error = e;
    });
    EXPECT_EQ(view->image()->name, "placeHolder.png");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(done);
    EXPECT_FALSE(error);
    EXPECT_EQ(view->image()->size, (Size{8, 6}));
}

TEST_F(ImageLoading, FailuresLeaveThePlaceholderAndSayWhy) {
    server.hold("/slow.png");
    server.reply("/huge.png", ServerReply{200, std::string(4096, 'x') + uitest::pngBytes(2, 2), "image/png", {}});
    server.reply("/text", ServerReply{200, "not a picture", "text/plain", {}});
    server.reply("/gone.png", ServerReply{404, uitest::pngBytes(2, 2), "image/png", {}});
    env().settings().set(ImageLoader::kTimeoutKey, "0.3");
    env().settings().set(ImageLoader::kMaxBytesKey, "1024");
    struct Case {
        const char* path;
        int code;
    } cases[] = {
        {"/slow.png", platform::http_error::TimedOut},
        {"/huge.png", platform::http_error::DataLengthExceedsMaximum},
        {"/text", platform::http_error::BadServerResponse},
        {"/gone.png", platform::http_error::BadServerResponse},
    };
    for (const auto& c : cases) {
        std::optional<Error> error;
        ImageLoader::setImageWithURL(view, server.url(c.path), placeholder,
                                     [&](const auto&, const auto& e) { error = e; });
        ASSERT_TRUE(settle()) << c.path;
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->code, c.code) << c.path;
        EXPECT_EQ(view->image()->name, "placeHolder.png") << c.path;
    }
    server.release("/slow.png");
}

TEST_F(ImageLoading, OnlyWebAddressesAreFetched) {
    for (const char* url :
         {"file:///etc/passwd", "ftp://example.com/a.png", "data:image/png;base64,AAAA", "not a url"}) {
        std::optional<Error> error;
        ImageLoader::setImageWithURL(view, url, std::nullopt, [&](const auto&, const auto& e) { error = e; });
        loop().runUntilIdle();
        ASSERT_TRUE(error) << url;
        EXPECT_EQ(error->code, platform::http_error::UnsupportedURL) << url;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ImageLoading, AViewGoneOrReloadedBeforeTheAnswerGetsNothing) {
    server.hold("/late.png");
    server.reply("/now.png", ServerReply{200, uitest::pngBytes(3, 3), "image/png", {}});
    int answers = 0;
    ImageLoader::setImageWithURL(view, server.url("/late.png"), placeholder,
                                 [&](const auto&, const auto&) { ++answers; });
    ASSERT_TRUE(server.waitForHeld("/late.png", 1));
    // A second load into the same view drops the first.
    ImageLoader::setImageWithURL(view, server.url("/now.png"), placeholder,
                                 [&](const auto&, const auto&) { ++answers; });
    ASSERT_TRUE(settle());
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(view->image()->size, (Size{3, 3}));

    // A view that goes while its picture is on the way takes its load with it:
    // nothing is under way for it from then on, and its answer reaches no one.
    auto other = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    ImageLoader::setImageWithURL(other, server.url("/late.png"), std::nullopt,
                                 [&](const auto&, const auto&) { ++answers; });
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(ImageLoader::pendingCount(), 1u);
    other.reset();
    EXPECT_EQ(ImageLoader::pendingCount(), 0u);
    server.release("/late.png");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(platform::HttpClient::waitForAll(10));
    loop().runUntilIdle();
    EXPECT_EQ(answers, 1);
}
