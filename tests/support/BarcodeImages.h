#pragma once
// Pictures of codes made at test time, for the barcode reader's tests: QR codes
// (libqrencode), EAN-13 and Interleaved 2 of 5 bar codes drawn module by module,
// written as PNG or JPEG files.
//
// The PNG and JPEG encoders are stb's, compiled once in the platform library
// (to memory only: the app has no file writer of stb's); the files are written
// whole here. Programs using it link libqrencode.

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <qrencode.h>

#include "support/TempFiles.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tovimar::test {

// An 8-bit grey picture, white where nothing is drawn.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    GreyImage() = default;
    GreyImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 255) {}
    void fill(int x, int y, int w, int h, unsigned char value) {
        for (int yy = y; yy < y + h && yy < height; ++yy)
            for (int xx = x; xx < x + w && xx < width; ++xx) pixels[static_cast<std::size_t>(yy * width + xx)] = value;
    }
    void paste(const GreyImage& other, int x, int y) {
        for (int yy = 0; yy < other.height; ++yy)
            for (int xx = 0; xx < other.width; ++xx)
                if (x + xx < width && y + yy < height)
                    pixels[static_cast<std::size_t>((y + yy) * width + x + xx)] =
                        other.pixels[static_cast<std::size_t>(yy * other.width + xx)];
    }
};

// A QR code of `text` (its bytes, as UTF-8), `scale` pixels per module, with
// the four-module quiet zone around it.
inline GreyImage qrCodeImage(const std::string& text, int scale = 4) {
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) throw std::runtime_error("libqrencode could not encode the text");
    const int quiet = 4;
    GreyImage img((code->width + 2 * quiet) * scale, (code->width + 2 * quiet) * scale);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                img.fill((x + quiet) * scale, (y + quiet) * scale, scale, scale, 0);
    QRcode_free(code);
    return img;
}

// A one-dimensional code from its runs (bar, space, bar, ... widths in modules),
// with a ten-module quiet zone on either side.
inline GreyImage barsImage(const std::vector<int>& runs, int scale = 2, int height = 80) {
    const int quiet = 10;
    int modules = 2 * quiet;
    for (int r : runs) modules += r;
    GreyImage img(modules * scale, height);
    int x = quiet * scale;
    bool bar = true;
    for (int r : runs) {
        if (bar) img.fill(x, 0, r * scale, height, 0);
        x += r * scale;
        bar = !bar;
    }
    return img;
}

// The check digit that completes the first twelve digits of an EAN-13.
inline char ean13CheckDigit(const std::string& twelve) {
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// An EAN-13 bar code of twelve digits and their check digit.
inline GreyImage ean13Image(const std::string& twelve, int scale = 2) {
    static const char* const left[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* const parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::string digits = twelve + ean13CheckDigit(twelve);
    auto right = [](int d) {  // the complement of the left-hand code
        std::string r = left[d];
        for (auto& c : r) c = c == '0' ? '1' : '0';
        return r;
    };
    std::string modules = "101";
    for (int i = 1; i <= 6; ++i) {
        int d = digits[static_cast<std::size_t>(i)] - '0';
        if (parity[digits[0] - '0'][i - 1] == 'L') {
            modules += left[d];
        } else {
            std::string g = right(d);  // the even-parity code: the right-hand one reversed
            std::reverse(g.begin(), g.end());
            modules += g;
        }
    }
    modules += "01010";
    for (int i = 7; i <= 12; ++i) modules += right(digits[static_cast<std::size_t>(i)] - '0');
    modules += "101";
    // Runs of equal modules, starting with a bar.
    std::vector<int> runs;
    char current = '1';
    int length = 0;
    for (char m : modules) {
        if (m == current) {
            ++length;
        } else {
            runs.push_back(length);
            current = m;
            length = 1;
        }
    }
    runs.push_back(length);
    return barsImage(runs, scale);
}

// An Interleaved 2 of 5 bar code of an even number of digits (wide = 3 narrow).
inline GreyImage interleaved2of5Image(const std::string& digits, int scale = 2) {
    static const char* const widths[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                           "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
    auto w = [](char c) { return c == 'w' ? 3 : 1; };
    std::vector<int> runs{1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        for (int k = 0; k < 5; ++k) {
            runs.push_back(w(widths[digits[i] - '0'][k]));
            runs.push_back(w(widths[digits[i + 1] - '0'][k]));
        }
    runs.insert(runs.end(), {3, 1, 1});
    return barsImage(runs, scale);
}

// Two pictures side by side on white.
inline GreyImage sideBySide(const GreyImage& a, const GreyImage& b, int gap = 40) {
    GreyImage img(a.width + gap + b.width, std::max(a.height, b.height));
    img.paste(a, 0, 0);
    img.paste(b, a.width + gap, 0);
    return img;
}

// Writes what `encode(append, &bytes)` gives to `file`; throws when stb cannot encode.
template <typename Encode>
void writeEncoded(const std::filesystem::path& file, Encode encode) {
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!encode(append, &bytes)) throw std::runtime_error("cannot encode " + file.string());
    writeFile(file, bytes);
}

inline void writePng(const std::filesystem::path& file, const GreyImage& img) {
    writeEncoded(file, [&](stbi_write_func* append, void* bytes) {
        return stbi_write_png_to_func(append, bytes, img.width, img.height, 1, img.pixels.data(), img.width);
    });
}

inline void writeJpeg(const std::filesystem::path& file, const GreyImage& img) {
    writeEncoded(file, [&](stbi_write_func* append, void* bytes) {
        return stbi_write_jpg_to_func(append, bytes, img.width, img.height, 1, img.pixels.data(), 95);
    });
}

// A PNG with an alpha channel: the dark parts opaque black, the light parts
// fully transparent (and black underneath), as codes cut out for overlays are.
inline void writeTransparentPng(const std::filesystem::path& file, const GreyImage& img) {
    std::vector<unsigned char> greyAlpha;
    greyAlpha.reserve(img.pixels.size() * 2);
    for (unsigned char p : img.pixels) {
        greyAlpha.push_back(0);
        greyAlpha.push_back(p < 128 ? 255 : 0);
    }
    writeEncoded(file, [&](stbi_write_func* append, void* bytes) {
        return stbi_write_png_to_func(append, bytes, img.width, img.height, 2, greyAlpha.data(), img.width * 2);
    });
}

}  // namespace tovimar::test
