#pragma once
// URLs as the platform handles them: parsing that can fail, the absolute string
// kept exactly as given, the parts, and the percent codings.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Url {
public:
    // Parses `text` as a URL reference. Fails on characters a URL may not hold
    // (blanks, quotes, angle brackets, braces, non-ASCII bytes, control
    // characters), on a "%" not followed by two hexadecimal digits, on a second
    // "#", and on brackets in the authority anywhere but around an IPv6 address
    // that is the whole host ("http://[::1]:80/").
    static std::optional<Url> parse(std::string_view text);
    // A file URL for an absolute path (escaped as needed; a relative path is
    // taken from the root).
    static Url fileUrl(const std::string& path);

    // Exactly the text it was made from.
    const std::string& absoluteString() const { return text_; }
    // The scheme as written ("" when there is none).
    const std::string& scheme() const { return scheme_; }
    // Everything after "scheme:" (the whole text when there is no scheme).
    std::string resourceSpecifier() const;
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // Path, percent-decoded (as the platform's path property gives it).
    std::string path() const;
    const std::string& rawPath() const { return path_; }
    const std::string& query() const { return query_; }
    bool hasQuery() const { return hasQuery_; }
    const std::string& fragment() const { return fragment_; }
    bool hasFragment() const { return hasFragment_; }
    std::string lastPathComponent() const;
    bool isFileUrl() const;
    // A web address: http or https.
    bool isWebUrl() const;
    // A file URL of this device: no host, or "localhost". A file URL that names
    // another host ("file://elsewhere.test/...") is not a file of the app's.
    bool isLocalFileUrl() const;

    bool operator==(const Url& o) const { return text_ == o.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string user_;
    std::string password_;
    std::string path_;
    std::string query_;
    std::string fragment_;
    bool hasQuery_ = false;
    bool hasFragment_ = false;
};

// Percent decoding: "%XX" sequences become bytes. The UTF-8 form gives no value
// when a "%" is not followed by two hex digits or the bytes are not valid UTF-8;
// the ASCII form gives no value for any byte above 127 (escaped or not).
std::optional<std::string> percentDecodeUtf8(std::string_view text);
std::optional<std::string> percentDecodeAscii(std::string_view text);

// The platform's legacy escaping for a whole URL string: every byte that may not
// stand in a URL is escaped as %XX (upper-case hex); reserved characters, "%" and
// "#" are kept as they are.
std::string percentEscapeUrl(std::string_view text);
// Escaping for one query value or path piece: only unreserved characters
// (letters, digits, "-", ".", "_", "~") are kept.
std::string percentEscapeComponent(std::string_view text);
// The same for a value that may hold escapes already: a well-formed "%XX" is
// kept as it is ("my%20channel" stays so), everything else escaped as above
// ("a&b" becomes "a%26b", a "%" that starts no escape "%25").
std::string percentEscapeComponentKeepingEscapes(std::string_view text);

// A URL reference resolved against a base address as RFC 3986 (section 5)
// resolves it: "/a/1.html" against "http://host/feed/rss" gives
// "http://host/a/1.html", "../x" removes a path segment, "?q" and "#f" keep the
// base's path. A reference with a scheme is returned as it is. None when the
// base has no scheme (nothing to resolve against). Leading and trailing
// white space around the reference is dropped.
std::optional<std::string> resolveUrlReference(std::string_view base, std::string_view reference);

// Whether `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);

// Lower-cases ASCII letters only.
std::string asciiLower(std::string_view text);

}  // namespace platform
