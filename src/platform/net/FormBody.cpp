/*
 * Writes and reads form bodies. formEncode escapes each name and value and joins the pairs.
 * formDecode splits on "&" and the first "=", then turns "+" into blanks before percent decoding.
 */
#include "platform/net/FormBody.h"

#include "platform/net/Url.h"

namespace platform {

std::string formEncode(const FormPairs& pairs) {
    std::string body;
    for (const auto& [name, value] : pairs) {
        if (!body.empty()) body += '&';
        body += percentEscapeComponent(name) + "=" + percentEscapeComponent(value);
    }
    return body;
}

namespace {

std::optional<std::string> decodePart(std::string_view part) {
    std::string plus(part);
    for (char& c : plus)
        if (c == '+') c = ' ';
    return percentDecodeUtf8(plus);
}

}  // namespace

std::optional<FormPairs> formDecode(std::string_view body) {
    FormPairs pairs;
    // Without this, an empty body would give one pair of empty texts.
    if (body.empty()) return pairs;
    std::size_t start = 0;
    // The loop runs once past a trailing "&", so "a=1&" ends with a pair of empty texts, and a
    // piece with no "=" gets an empty value.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view piece = body.substr(start, end - start);
        std::size_t eq = piece.find('=');
        auto name = decodePart(piece.substr(0, eq));
        auto value = decodePart(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        pairs.emplace_back(*name, *value);
        start = end + 1;
    }
    return pairs;
}

}  // namespace platform
