#pragma once
// Reading an upload back as the builder's server would: the text fields and
// file parts of a multipart body in the order they were sent, or the pairs of
// a URL-encoded form; and fields of a command made at test time.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Http.h"
#include "platform/net/Url.h"

namespace tovimar::test {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

inline std::optional<std::string> headerOf(const platform::HttpRequest& request, const std::string& name) {
    for (const auto& [n, v] : request.headers)
        if (platform::asciiLower(n) == platform::asciiLower(name)) return v;
    return std::nullopt;
}

// The parts of a multipart request, in body order; none when it is no multipart body.
inline std::optional<std::vector<platform::FormPart>> multipartParts(const platform::HttpRequest& request) {
    auto type = headerOf(request, "Content-Type").value_or("");
    auto at = type.find("boundary=");
    if (!type.starts_with("multipart/form-data") || at == std::string::npos) return std::nullopt;
    return platform::parseMultipart(request.body, type.substr(at + 9));
}

// The text parts of a multipart request (name, value), in body order.
inline NamedValues textParts(const std::vector<platform::FormPart>& parts) {
    NamedValues out;
    for (const auto& p : parts)
        if (!p.fileName) out.emplace_back(p.name, p.data);
    return out;
}

// The pairs of a URL-encoded body, decoded.
inline NamedValues formPairs(const std::string& body) {
    NamedValues out;
    if (body.empty()) return out;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        auto eq = pair.find('=');
        out.emplace_back(platform::percentDecodeUtf8(pair.substr(0, eq)).value_or("?"),
                         platform::percentDecodeUtf8(eq == std::string::npos ? "" : pair.substr(eq + 1)).value_or("?"));
        start = end + 1;
    }
    return out;
}

// `count` fields "f0", "f1" ... for a command's payload.
inline std::vector<std::string> numberedFields(std::size_t count) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < count; ++i) fields.push_back("f" + std::to_string(i));
    return fields;
}

// The fields joined by `separator`, as a page writes the payload.
inline std::string joined(const std::vector<std::string>& fields, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? separator : "") + fields[i];
    return out;
}

}  // namespace tovimar::test
