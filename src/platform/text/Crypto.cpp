/*
 * Hashes bytes and converts them to and from Base64 through OpenSSL's one-call EVP functions, and
 * writes bytes as lower-case hex. Every hex digest runs digest and then toHex. base64Decode checks
 * alphabet, length and padding itself before OpenSSL decodes, then trims the bytes that padding
 * stands for. base64DecodeLenient decodes by hand and rejects nothing.
 */
#include "platform/text/Crypto.h"

#include <openssl/evp.h>

namespace platform::crypto {

namespace {

std::vector<std::uint8_t> digest(const EVP_MD* md, std::string_view data) {
    // Big enough for any digest; the resize below keeps the reported length, e.g. 32 bytes for
    // SHA-256, so sha256Hex gives 64 characters.
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr);
    out.resize(len);
    return out;
}

std::string digestHex(const EVP_MD* md, std::string_view data) {
    auto d = digest(md, data);
    return toHex(d.data(), d.size());
}

}  // namespace

std::string toHex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: 0xAB gives "a" then "b".
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

std::string md5Hex(std::string_view data) { return digestHex(EVP_md5(), data); }
std::string sha1Hex(std::string_view data) { return digestHex(EVP_sha1(), data); }
std::string sha256Hex(std::string_view data) { return digestHex(EVP_sha256(), data); }
std::string sha512Hex(std::string_view data) { return digestHex(EVP_sha512(), data); }
std::vector<std::uint8_t> sha1(std::string_view data) { return digest(EVP_sha1(), data); }

std::string base64Encode(std::string_view data) {
    // Four characters for each started group of three bytes, padding included: 5 bytes give 4 *
    // ((5 + 2) / 3) = 8.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                  c == '=';
        if (!ok) return std::nullopt;
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    // '=' only as the last one or two characters.
    auto firstPad = clean.find('=');
    // Rejects a "=" before the last two characters or one followed by another character: "A==="
    // and "AB=C" both fail.
    if (firstPad != std::string::npos &&
        (clean.size() - firstPad > 2 || clean.find_first_not_of('=', firstPad) != std::string::npos))
        return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // OpenSSL counts three bytes for every group, padded or not: "QQ==" gives n = 3, two padding
    // characters, and one byte left.
    std::size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string base64DecodeLenient(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int held = 0;  // sextets in `group`
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=')
            break;
        else
            continue;
        // Each character adds six bits at the bottom; four characters make 24 bits, written out as
        // three bytes, high first.
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++held == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xFF));
            out.push_back(static_cast<char>((group >> 8) & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            held = 0;
        }
    }
    // Two leftover sextets hold one byte in the top 8 of their 12 bits: "QQ" gives 1040, and 1040
    // >> 4 = 65. Three hold two bytes in the top 16 of 18 bits.
    if (held == 2) {
        out.push_back(static_cast<char>((group >> 4) & 0xFF));
    } else if (held == 3) {
        out.push_back(static_cast<char>((group >> 10) & 0xFF));
        out.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
    return out;
}

}  // namespace platform::crypto
