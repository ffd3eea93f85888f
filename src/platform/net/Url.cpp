/*
 * Parses URL strings into their parts, converts between raw bytes and percent escapes, and
 * resolves relative references against a base. Url::parse first checks every character of the
 * whole text, then peels off scheme, fragment, query and authority in that order, leaving what
 * remains as the raw path; path() decodes it on demand. The escaping functions share one
 * byte-by-byte escaper and differ only in which bytes they keep, and fileUrl builds its text with
 * that escaper before parsing it. resolveUrlReference works on its own five-part split rather than
 * on Url, so it never runs parse's character check.
 */
#include "platform/net/Url.h"

#include <cctype>

#include <arpa/inet.h>

#include "platform/text/TextEscape.h"

namespace platform {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Callers check isHex first; anything that is not a digit or lower-case letter takes the
// upper-case branch, so 'B' gives 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// RFC 3986's unreserved set: the characters that never need escaping in any part of a URL.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// An IPv6 address as it stands between brackets in a URL, with an optional
// zone ("%25" and unreserved characters). Nothing else may stand there: a
// bracketed name is not a host.
bool isIPv6Literal(std::string_view text) {
    // The zone, if any, starts at the first '%' and must be "%25" followed by at least one
    // unreserved character: "fe80::1%25en0" splits into "fe80::1" and "%25en0".
    std::string_view address = text, zone;
    if (auto percent = text.find('%'); percent != std::string_view::npos) {
        address = text.substr(0, percent);
        zone = text.substr(percent);
        // A size of 3 means "%25" with no zone name after it.
        if (!zone.starts_with("%25") || zone.size() == 3) return false;
        for (char c : zone.substr(3))
            if (!isUnreserved(static_cast<unsigned char>(c))) return false;
    }
    // inet_pton does the actual address check; the view is copied into a std::string because
    // inet_pton needs a NUL-terminated string.
    if (address.empty() || address.size() > 45) return false;
    unsigned char bytes[16];
    return ::inet_pton(AF_INET6, std::string(address).c_str(), bytes) == 1;
}

// RFC 3986's gen-delims and sub-delims; parse accepts them anywhere and percentEscapeUrl keeps
// them as they are.
bool isReserved(unsigned char c) {
    switch (c) {
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=': return true;
        default: return false;
    }
}

// Shared by both public decoders: a '%' without two hex digits after it fails at once, and the
// checks on bytes above 127 run on the whole decoded output, so an escaped byte and a literal one
// are judged alike ("%C3%A9" decodes to two bytes forming valid UTF-8, but the ASCII form rejects
// it).
std::optional<std::string> decode(std::string_view text, bool asciiOnly) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // i + 2 must be a valid index: in "ab%4" (size 4, '%' at 2) 2 + 2 >= 4, so it fails.
            if (i + 2 >= text.size()) return std::nullopt;
            if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            // Two hex digits make one byte: "%2F" gives 2*16 + 15 = 47, the byte '/'.
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    if (asciiOnly) {
        for (unsigned char c : out)
            if (c > 127) return std::nullopt;
        return out;
    }
    if (!isValidUtf8(out)) return std::nullopt;
    return out;
}

}  // namespace

// utf8SequenceAt reports the length of the sequence at i, which advances the walk; a length of 0
// ends it as invalid. An empty string is valid.
bool isValidUtf8(std::string_view s) {
    char32_t cp;
    for (std::size_t i = 0, n; i < s.size(); i += n)
        if ((n = utf8SequenceAt(s, i, cp)) == 0) return false;
    return true;
}

std::optional<std::string> percentDecodeUtf8(std::string_view text) { return decode(text, false); }
std::optional<std::string> percentDecodeAscii(std::string_view text) { return decode(text, true); }

namespace {

// Escapes as %XX (upper-case hex) every byte that `keep` does not accept.
template <class Keep>
std::string escapeBytes(std::string_view text, Keep keep) {
    // High nibble then low nibble: a space (0x20) becomes "%20".
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keep(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

}  // namespace

std::string percentEscapeUrl(std::string_view text) {
    // '%' is kept as it stands, so existing escapes pass through; every byte outside the
    // unreserved and reserved sets, such as a space, a quote or any byte above 127, becomes %XX.
    return escapeBytes(text, [](unsigned char c) { return isUnreserved(c) || isReserved(c) || c == '%'; });
}

// Reserved characters are escaped too: "a/b c" becomes "a%2Fb%20c".
std::string percentEscapeComponent(std::string_view text) { return escapeBytes(text, isUnreserved); }

std::string percentEscapeComponentKeepingEscapes(std::string_view text) {
    std::string out;
    std::size_t start = 0;  // the first byte not yet written
    // The loop stops while three bytes still remain, since an escape needs three; a '%' among the
    // last two bytes goes through the final call, so "50%" becomes "50%25".
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != '%' || !isHex(text[i + 1]) || !isHex(text[i + 2])) continue;
        // The text between the previous escape and this one is escaped with the component rules,
        // then the escape itself is copied unchanged: "my%20channel" gives "my" + "%20", then
        // "channel" at the end.
        out += escapeBytes(text.substr(start, i - start), isUnreserved);
        out += text.substr(i, 3);
        i += 2;
        // i now sits on the escape's last digit, so start points just past it and the loop's ++i
        // resumes there.
        start = i + 1;
    }
    out += escapeBytes(text.substr(start), isUnreserved);
    return out;
}

// Bytes outside 'A'..'Z', non-ASCII ones included, are copied unchanged.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int hashes = 0;
    // The first pass only validates: each '%' needs two hex digits (which the next iterations then
    // pass as unreserved), only one '#' is allowed, and every other byte must be unreserved or
    // reserved, which rules out blanks, quotes, braces, control bytes and bytes above 127.
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            continue;
        }
        // ++hashes is evaluated only for '#', and a second one fails the parse, so a fragment
        // never holds '#'.
        if (c == '#' && ++hashes > 1) return std::nullopt;
        if (!isUnreserved(c) && !isReserved(c)) return std::nullopt;
    }
    Url u;
    // The text is kept verbatim for absoluteString and operator==, whatever the parts turn out to
    // be.
    u.text_ = std::string(text);
    std::string_view rest = text;

    // Scheme: letters first, then letters, digits, "+", "-", "."; ends at the first ":".
    auto colon = rest.find(':');
    // The first ':' ends a scheme only when everything before it is a valid scheme; otherwise
    // nothing is removed, and "a/b:c" (tested with "a/b" as the scheme, which fails on '/') stays
    // whole as the path.
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        bool ok = true;
        for (std::size_t i = 0; i < colon; ++i) {
            unsigned char c = static_cast<unsigned char>(rest[i]);
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') ok = false;
        }
        if (ok) {
            u.scheme_ = std::string(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        }
    }
    // The fragment is cut before the query, so a '?' inside the fragment ("x#a?b") stays in it.
    if (auto h = rest.find('#'); h != std::string_view::npos) {
        u.fragment_ = std::string(rest.substr(h + 1));
        u.hasFragment_ = true;
        rest = rest.substr(0, h);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        u.query_ = std::string(rest.substr(q + 1));
        u.hasQuery_ = true;
        rest = rest.substr(0, q);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // rfind takes the last '@', so earlier ones belong to the user info; the user runs to the
        // first ':' in it and the password is the rest, so "a:b:c@h" gives user "a" and password
        // "b:c".
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view info = authority.substr(0, at);
            authority.remove_prefix(at + 1);
            auto c = info.find(':');
            u.user_ = std::string(info.substr(0, c));
            if (c != std::string_view::npos) u.password_ = std::string(info.substr(c + 1));
        }
        // Brackets only enclose an IPv6 address standing as the whole host.
        if (u.user_.find_first_of("[]") != std::string::npos || u.password_.find_first_of("[]") != std::string::npos)
            return std::nullopt;
        std::string_view hostPart = authority;
        // For "[::1]:80" the closing bracket is at 4, the host becomes "::1" (stored without
        // brackets) and ":80" is left for the port.
        if (!authority.empty() && authority[0] == '[') {
            auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            hostPart = authority.substr(1, close - 1);
            if (!isIPv6Literal(hostPart)) return std::nullopt;
            authority.remove_prefix(close + 1);
            // After the bracketed host only a port may follow.
            if (!authority.empty() && authority[0] != ':') return std::nullopt;
            // An empty port after the colon ("[::1]:") leaves authority empty, so no port is set.
            if (!authority.empty()) authority.remove_prefix(1);
            u.host_ = std::string(hostPart);
        } else {
            if (authority.find_first_of("[]") != std::string_view::npos) return std::nullopt;
            // rfind splits at the last ':': "h:8080" gives host "h" and port text "8080", "h:" an
            // empty port text and no port.
            auto c = authority.rfind(':');
            if (c != std::string_view::npos) {
                hostPart = authority.substr(0, c);
                authority = authority.substr(c + 1);
            } else {
                authority = {};
            }
            u.host_ = std::string(hostPart);
        }
        if (!authority.empty()) {
            // Each digit is checked against 65535 as it is added, so "65536" fails on its last
            // digit and no run of digits can overflow int.
            int port = 0;
            for (char ch : authority) {
                if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
                port = port * 10 + (ch - '0');
                if (port > 65535) return std::nullopt;
            }
            u.port_ = port;
        }
    }
    // What is left, still percent-escaped, is the raw path; without an authority that is
    // everything after the scheme, so "mailto:a@b" has path "a@b".
    u.path_ = std::string(rest);
    return u;
}

Url Url::fileUrl(const std::string& path) {
    // '%' in a file name is a character, not the start of an escape, and '#' and
    // '?' must not start a fragment or query: escape all three before the rest.
    // A path that does not start at the root is taken from the root, so that
    // nothing in it can be read as a host or a port.
    std::string name = path.empty() || path[0] != '/' ? "/" : "";
    for (char c : path) {
        if (c == '%')
            name += "%25";
        else if (c == '#')
            name += "%23";
        else if (c == '?')
            name += "%3F";
        else
            name.push_back(c);
    }
    // percentEscapeUrl keeps '%', so the escapes made above are not escaped again, and it escapes
    // the remaining blanks and non-ASCII bytes, leaving only characters parse allows.
    return *parse("file://" + percentEscapeUrl(name));
}

std::string Url::resourceSpecifier() const {
    // scheme_ is always a prefix of text_ followed by ':', so the specifier starts scheme_.size()
    // + 1 bytes in.
    if (scheme_.empty()) return text_;
    return text_.substr(scheme_.size() + 1);
}

// Falls back to the raw path when decoding fails; parse has already checked every escape, so that
// happens only when the decoded bytes are not valid UTF-8: "/a%FF" comes back as "/a%FF".
std::string Url::path() const { return percentDecodeUtf8(path_).value_or(path_); }

// Trailing slashes go first, so "/a/b/" gives "b"; "/" is its own last component, and a path with
// no '/' at all, empty included, is returned whole.
std::string Url::lastPathComponent() const {
    std::string p = path();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/") return p;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Compared case-insensitively, so "FILE:" counts.
bool Url::isFileUrl() const { return asciiLower(scheme_) == "file"; }

bool Url::isWebUrl() const {
    std::string scheme = asciiLower(scheme_);
    return scheme == "http" || scheme == "https";
}

bool Url::isLocalFileUrl() const {
    if (!isFileUrl()) return false;
    // A file URL without an authority ("file:/tmp/x") has an empty host too and counts as local.
    return host_.empty() || asciiLower(host_) == "localhost";
}

}  // namespace platform

namespace platform {

namespace {

// The five parts of a URL reference (RFC 3986, appendix B); `has*` tell an
// empty part from an absent one.
struct ReferenceParts {
    // Views into the string passed to splitReference, valid only while it lives.
    std::string_view scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

ReferenceParts splitReference(std::string_view s) {
    ReferenceParts r;
    // A scheme is recognised only when ':' is the first of ":/?#" and what precedes it is a valid
    // scheme: "a:b" has scheme "a", while "./a:b" and "a/b:c" have none.
    auto colon = s.find_first_of(":/?#");
    if (colon != std::string_view::npos && colon > 0 && s[colon] == ':' &&
        std::isalpha(static_cast<unsigned char>(s[0]))) {
        bool valid = true;
        for (char c : s.substr(0, colon))
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') valid = false;
        if (valid) {
            r.hasScheme = true;
            r.scheme = s.substr(0, colon);
            s.remove_prefix(colon + 1);
        }
    }
    if (s.substr(0, 2) == "//") {
        s.remove_prefix(2);
        // The authority runs to the first '/', '?' or '#', or to the end; an empty one ("///x")
        // still counts as present.
        auto end = s.find_first_of("/?#");
        r.hasAuthority = true;
        r.authority = s.substr(0, end);
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    auto hash = s.find('#');
    if (hash != std::string_view::npos) {
        r.hasFragment = true;
        r.fragment = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    auto question = s.find('?');
    if (question != std::string_view::npos) {
        r.hasQuery = true;
        r.query = s.substr(question + 1);
        s = s.substr(0, question);
    }
    r.path = s;
    return r;
}

// RFC 3986, 5.2.4: "." and ".." segments taken out of a path.
std::string removeDotSegments(std::string_view in) {
    std::string out;
    // "/a/b/../c" runs as: "/a" and "/b" are copied, "/../c" becomes "/c" and removes "/b", then
    // "/c" is copied, giving "/a/c".
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            // Drops "/." but keeps the following '/', so the next segment still starts with one:
            // "/./b" becomes "/b".
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // Removes the last segment written together with its '/'; with nothing written, out
            // stays empty.
            auto slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Copies one segment with its leading '/', up to but not including the next '/'.
            auto next = in.find('/', in.front() == '/' ? 1 : 0);
            std::string_view segment = in.substr(0, next);
            out.append(segment);
            in.remove_prefix(segment.size());
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> resolveUrlReference(std::string_view base, std::string_view reference) {
    // The blanks trimmed from both ends of the reference: space, tab, newline, carriage return and
    // form feed.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!reference.empty() && isBlank(reference.front())) reference.remove_prefix(1);
    while (!reference.empty() && isBlank(reference.back())) reference.remove_suffix(1);
    ReferenceParts r = splitReference(reference);
    // A reference with its own scheme comes back trimmed but otherwise as given; its dot segments
    // are not removed.
    if (r.hasScheme) return std::string(reference);
    ReferenceParts b = splitReference(base);
    if (!b.hasScheme) return std::nullopt;

    std::string path;
    // Authority and query start as the base's; each branch below replaces what the reference
    // supplies.
    std::string_view authority = b.authority, query = b.query;
    bool hasAuthority = b.hasAuthority, hasQuery = b.hasQuery;
    // A network-path reference ("//other/x") takes everything but the scheme from itself.
    if (r.hasAuthority) {
        authority = r.authority;
        hasAuthority = true;
        path = removeDotSegments(r.path);
        query = r.query;
        hasQuery = r.hasQuery;
    } else if (r.path.empty()) {
        path = std::string(b.path);
        if (r.hasQuery) {
            query = r.query;
            hasQuery = true;
        }
    } else {
        if (r.path.front() == '/') {
            path = removeDotSegments(r.path);
        } else {
            // Merge (5.2.3): the base's path up to its last "/", then the reference.
            std::string merged;
            if (b.hasAuthority && b.path.empty()) {
                merged = "/";
            } else {
                // A base path with no '/' contributes nothing: "x" against "mailto:a" gives
                // "mailto:x".
                auto slash = b.path.rfind('/');
                if (slash != std::string_view::npos) merged = std::string(b.path.substr(0, slash + 1));
            }
            merged.append(r.path);
            path = removeDotSegments(merged);
        }
        query = r.query;
        hasQuery = r.hasQuery;
    }

    std::string out(b.scheme);
    out += ':';
    if (hasAuthority) out.append("//").append(authority);
    out += path;
    if (hasQuery) out.append("?").append(query);
    // The fragment comes from the reference only; the base's fragment is never carried over.
    if (r.hasFragment) out.append("#").append(r.fragment);
    return out;
}

}  // namespace platform
