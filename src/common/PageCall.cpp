#include "common/PageCall.h"

#include <cstdio>

#include "platform/text/TextEscape.h"

namespace tovimar {

namespace {

std::string asText(const PageCallArg& a) {
    if (auto s = std::get_if<std::string>(&a)) return escapeJsString(*s);
    if (auto i = std::get_if<std::int64_t>(&a)) return std::to_string(*i);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", std::get<double>(a));
    return buf;
}

std::string asInteger(const PageCallArg& a) {
    if (auto i = std::get_if<std::int64_t>(&a)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&a)) return std::to_string(static_cast<std::int64_t>(*d));
    return escapeJsString(std::get<std::string>(a));
}

std::string asDouble(const PageCallArg& a) {
    char buf[64];
    if (auto i = std::get_if<std::int64_t>(&a)) {
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(*i));
        return buf;
    }
    if (auto d = std::get_if<double>(&a)) {
        std::snprintf(buf, sizeof buf, "%f", *d);
        return buf;
    }
    return escapeJsString(std::get<std::string>(a));
}

}  // namespace

std::string pageCall(std::string_view format, const std::vector<PageCallArg>& args) {
    std::string out;
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    auto take = [&](auto convert) -> std::string {
        if (next >= args.size()) return "";
        return convert(args[next++]);
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        std::string_view rest = format.substr(i + 1);
        if (rest.starts_with("@")) {
            out += take(asText);
            i += 1;
        } else if (rest.starts_with("%")) {
            out.push_back('%');
            i += 1;
        } else if (rest.starts_with("lld")) {
            out += take(asInteger);
            i += 3;
        } else if (rest.starts_with("ld") || rest.starts_with("lu")) {
            out += take(asInteger);
            i += 2;
        } else if (rest.starts_with("d") || rest.starts_with("i")) {
            out += take(asInteger);
            i += 1;
        } else if (rest.starts_with("f")) {
            out += take(asDouble);
            i += 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace tovimar
