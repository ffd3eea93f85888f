#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/Url.h"

using platform::Url;

namespace {

struct Text {
    const char* label;
    std::string text;
};

struct Decoding {
    const char* label;
    std::string input;
    std::optional<std::string> expected;
};

struct Escaping {
    std::string input;
    std::string expected;
};

}  // namespace

TEST(UrlParse, RefusesTextThatCannotBeAUrl) {
    const std::vector<Text> cases = {
        {"empty", ""},
        {"blank alone", " "},
        {"blank inside", "http://example.com/a b"},
        {"tab", "http://example.com/a\tb"},
        {"line break", "http://example.com/\n"},
        {"non-ASCII byte", "http://example.com/caf\xC3\xA9"},
        {"lone high byte", "http://example.com/\xFF"},
        {"double quote", "http://example.com/\"x\""},
        {"angle brackets", "http://example.com/<x>"},
        {"braces", "http://example.com/{x}"},
        {"backslash", "http://example.com\\x"},
        {"percent at the end", "http://example.com/100%"},
        {"percent with one digit", "http://example.com/%4"},
        {"percent with non-hex digits", "http://example.com/%zz"},
        {"percent with one non-hex digit", "http://example.com/%4g/x"},
        {"second hash", "http://example.com/page#one#two"},
        {"port too large", "http://example.com:70000/"},
        {"port with letters", "http://example.com:80a/"},
        {"unclosed IPv6 literal", "http://[::1/x"},
        {"text after an IPv6 literal", "http://[::1]x/"},
        // Brackets hold an IPv6 address and nothing else.
        {"bracketed name", "http://[services.builder.test]/"},
        {"bracketed name with a port", "http://[services.builder.test]:80/"},
        {"empty brackets", "http://[]/"},
        {"IPv4 address in brackets", "http://[127.0.0.1]/"},
        {"future address form", "http://[v1.fe80::a]/"},
        {"zone without a name", "http://[fe80::1%25]/"},
        {"zone not escaped", "http://[fe80::1%en0]/"},
        {"bracket inside a name", "http://serv[ices].test/"},
        {"closing bracket after a name", "http://services.builder.test]/"},
        {"bracket in the user", "http://[::1]@services.builder.test/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(Url::parse(c.text).has_value());
    }
}

TEST(UrlParse, KeepsTheTextExactlyAndTheSchemeAsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://example.com", "http"},
        {"HTTPS://Example.COM/A%2fB?Q=%41#F", "HTTPS"},
        {"RssFeed:http%3A%2F%2Fexample.com", "RssFeed"},
        {"x-app+v1.2:payload", "x-app+v1.2"},
        {"page.html?x=1", ""},
        {"1abc:payload", ""},  // a scheme starts with a letter
        {"/absolute/path", ""},
    };
    for (const auto& [text, scheme] : cases) {
        SCOPED_TRACE(text);
        auto url = Url::parse(text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->absoluteString(), text);
        EXPECT_EQ(url->scheme(), scheme);
    }
}

TEST(UrlParse, SplitsAnOrdinaryWebAddressIntoItsParts) {
    auto url = Url::parse("http://user:secret@Example.com:8080/dir/a%20b/file.html?x=1&y=%2F#frag");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->password(), "secret");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->rawPath(), "/dir/a%20b/file.html");
    EXPECT_EQ(url->path(), "/dir/a b/file.html");
    EXPECT_EQ(url->lastPathComponent(), "file.html");
    EXPECT_TRUE(url->hasQuery());
    EXPECT_EQ(url->query(), "x=1&y=%2F");  // the query stays escaped
    EXPECT_TRUE(url->hasFragment());
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->resourceSpecifier(), "//user:secret@Example.com:8080/dir/a%20b/file.html?x=1&y=%2F#frag");
    EXPECT_FALSE(url->isFileUrl());
}

TEST(UrlParse, HostWithoutPortPathOrQuery) {
    auto url = Url::parse("https://example.com");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_FALSE(url->port().has_value());
    EXPECT_EQ(url->path(), "");
    EXPECT_FALSE(url->hasQuery());
    EXPECT_FALSE(url->hasFragment());

    auto emptyQuery = Url::parse("https://example.com/?#");
    ASSERT_TRUE(emptyQuery.has_value());
    EXPECT_TRUE(emptyQuery->hasQuery());
    EXPECT_EQ(emptyQuery->query(), "");
    EXPECT_TRUE(emptyQuery->hasFragment());
    EXPECT_EQ(emptyQuery->fragment(), "");
}

TEST(UrlParse, BracketedIPv6HostAndItsPort) {
    auto url = Url::parse("http://[::1]:8080/x");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), "::1");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/x");

    auto noPort = Url::parse("http://[fe80::1]/y");
    ASSERT_TRUE(noPort.has_value());
    EXPECT_EQ(noPort->host(), "fe80::1");
    EXPECT_FALSE(noPort->port().has_value());
}

TEST(UrlParse, EveryIPv6FormStandsInBrackets) {
    for (std::string host : {"2001:DB8::8:800:200C:417A", "::", "::ffff:192.0.2.1", "fe80::1%25en0"}) {
        auto url = Url::parse("https://[" + host + "]:8443/p");
        ASSERT_TRUE(url.has_value()) << host;
        EXPECT_EQ(url->host(), host);
        EXPECT_EQ(url->port(), 8443);
    }
    // Brackets in the path or query are not the host's.
    auto url = Url::parse("http://site.test/a[1]?b=[2]");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), "site.test");
}

TEST(UrlFile, OnlyFileUrlsWithoutAHostOrOnLocalhostAreLocal) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"file:///app/www/index.html", true},           {"file://localhost/app/www/index.html", true},
        {"FILE://LocalHost/app/www/index.html", true},  {"file:/app/www/index.html", true},
        {"file://evil.test/app/www/index.html", false}, {"file://localhost.evil.test/app/www/index.html", false},
        {"http://localhost/app/www/index.html", false},
    };
    for (const auto& [text, local] : cases) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url.has_value()) << text;
        EXPECT_EQ(url->isLocalFileUrl(), local) << text;
    }
    EXPECT_TRUE(Url::fileUrl("/app/x.html").isLocalFileUrl());
}

TEST(UrlParse, CommandUrlKeepsItsEscapedPayloadAfterTheScheme) {
    const std::string text = "rssfeed:http%3A%2F%2Fexample.com%2Ffeed.xml%3Fa%3D1%23%23%23My%20App&&extra";
    auto url = Url::parse(text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), "rssfeed");
    EXPECT_EQ(url->absoluteString(), text);
    EXPECT_EQ(url->host(), "");
    EXPECT_FALSE(url->port().has_value());
    // The escaped "?" and "#" start no query and no fragment, so the payload stays whole.
    EXPECT_FALSE(url->hasQuery());
    EXPECT_FALSE(url->hasFragment());
    EXPECT_EQ(url->resourceSpecifier(), "http%3A%2F%2Fexample.com%2Ffeed.xml%3Fa%3D1%23%23%23My%20App&&extra");
    EXPECT_EQ(platform::percentDecodeUtf8(url->resourceSpecifier()), "http://example.com/feed.xml?a=1###My App&&extra");
}

TEST(UrlParse, CommandUrlsWithQueryAndFragment) {
    auto mail = Url::parse("mailto:someone@example.com?subject=Hi%20there");
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->host(), "");
    EXPECT_EQ(mail->rawPath(), "someone@example.com");
    EXPECT_EQ(mail->query(), "subject=Hi%20there");

    auto tab = Url::parse("newtab:http://example.com/page.html#section");
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->scheme(), "newtab");
    EXPECT_EQ(tab->host(), "");  // no "//" right after the scheme
    EXPECT_EQ(tab->rawPath(), "http://example.com/page.html");
    EXPECT_EQ(tab->fragment(), "section");
    EXPECT_EQ(tab->resourceSpecifier(), "http://example.com/page.html#section");
}

TEST(UrlFile, PathSurvivesTheRoundTripThroughAFileUrl) {
    const std::vector<std::string> paths = {
        "/tmp/plain.html",     "/tmp/with space/caf\xC3\xA9.html", "/tmp/hash#and?question.html",
        "/tmp/100%/done.html", "/tmp/looks-escaped%41.html",       "/tmp/brackets[1]/quote\"<x>.html",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        Url url = Url::fileUrl(path);
        EXPECT_TRUE(url.isFileUrl());
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_EQ(url.host(), "");
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        EXPECT_EQ(url.path(), path);
        // The text it gives parses back to the same URL.
        auto again = Url::parse(url.absoluteString());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->path(), path);
    }
    EXPECT_EQ(Url::fileUrl("/a b/c.html").absoluteString(), "file:///a%20b/c.html");
    EXPECT_EQ(Url::fileUrl("/x/page.html").lastPathComponent(), "page.html");
}

TEST(UrlFile, RelativePathIsTakenFromTheRootAndNeverBecomesAHost) {
    Url url = Url::fileUrl("host:80a/x.html");
    EXPECT_EQ(url.host(), "");
    EXPECT_FALSE(url.port().has_value());
    EXPECT_EQ(url.path(), "/host:80a/x.html");
    EXPECT_EQ(Url::fileUrl("").absoluteString(), "file:///");
}

TEST(PercentDecode, Utf8DecodingOfValidAndInvalidText) {
    const std::vector<Decoding> cases = {
        {"empty", "", ""},
        {"nothing escaped", "plain text", "plain text"},
        {"two-byte letter", "caf%C3%A9", "caf\xC3\xA9"},
        {"lower-case hex", "caf%c3%a9", "caf\xC3\xA9"},
        {"three-byte sign", "%E2%82%AC5",
         "\xE2\x82\xAC"
         "5"},
        {"four-byte sign", "%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        {"raw UTF-8 kept", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"plus stays a plus", "a+b", "a+b"},
        {"decodes once", "%2541", "%41"},
        {"reserved characters", "http%3A%2F%2Fx%3Fa%3D1%26b%23c", "http://x?a=1&b#c"},
        {"truncated sequence", "%C3", std::nullopt},
        {"lead byte without continuation", "%C3A", std::nullopt},
        {"stray continuation byte", "%A9", std::nullopt},
        {"invalid byte", "%FF", std::nullopt},
        {"overlong slash", "%C0%AF", std::nullopt},
        {"surrogate half", "%ED%A0%80", std::nullopt},
        {"past the last code point", "%F4%90%80%80", std::nullopt},
        {"raw invalid byte", "a\xFF", std::nullopt},
        {"lone percent", "%", std::nullopt},
        {"percent at the end", "abc%", std::nullopt},
        {"one hex digit at the end", "abc%4", std::nullopt},
        {"non-hex digits", "%G1", std::nullopt},
        {"percent after percent", "%%41", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::percentDecodeUtf8(c.input), c.expected);
    }
}

TEST(PercentDecode, AsciiDecodingRefusesEveryByteAbove127) {
    const std::vector<Decoding> cases = {
        {"empty", "", ""},
        {"blank", "a%20b", "a b"},
        {"highest ASCII", "%7E%7F", "~\x7F"},
        {"reserved", "%3A%2F", ":/"},
        {"escaped high byte", "%80", std::nullopt},
        {"escaped UTF-8 letter", "caf%C3%A9", std::nullopt},
        {"raw UTF-8 letter", "caf\xC3\xA9", std::nullopt},
        {"truncated escape", "%2", std::nullopt},
        {"non-hex escape", "%2x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::percentDecodeAscii(c.input), c.expected);
    }
}

TEST(PercentEscape, WholeUrlEscapingKeepsReservedCharactersHashAndPercent) {
    const std::vector<Escaping> cases = {
        {"", ""},
        {"a b", "a%20b"},
        {"http://example.com/a?b=c&d=e#f", "http://example.com/a?b=c&d=e#f"},
        {"100%", "100%"},
        {"%20", "%20"},  // already escaped text is not escaped again
        {"!$&'()*+,;=:@/?[]", "!$&'()*+,;=:@/?[]"},
        {"-._~AZaz09", "-._~AZaz09"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\xE2\x82\xAC", "%E2%82%AC"},
        {"\"<>{}|\\^`", "%22%3C%3E%7B%7D%7C%5C%5E%60"},
        {"a\nb\tc", "a%0Ab%09c"},
        {std::string("nul\0x", 5), "nul%00x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(platform::percentEscapeUrl(c.input), c.expected);
    }
}

TEST(PercentEscape, EscapedWholeUrlParses) {
    const std::string text = "http://example.com/a b/caf\xC3\xA9?q=\"x\"#frag";
    auto url = Url::parse(platform::percentEscapeUrl(text));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->path(), "/a b/caf\xC3\xA9");
    EXPECT_EQ(url->fragment(), "frag");
}

TEST(PercentEscape, ComponentEscapingKeepsOnlyUnreservedCharacters) {
    const std::vector<Escaping> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e?f#g%h+i", "a%20b%26c%3Dd%2Fe%3Ff%23g%25h%2Bi"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\xFF", "%FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(platform::percentEscapeComponent(c.input), c.expected);
    }
}

TEST(PercentEscape, ComponentEscapingKeepsTheEscapesAValueCarries) {
    const std::vector<Escaping> cases = {
        {"", ""},
        {"my%20channel", "my%20channel"},
        {"a&b", "a%26b"},
        {"%2f%2F", "%2f%2F"},
        {"100% sure", "100%25%20sure"},
        {"%", "%25"},
        {"%4", "%254"},
        {"%zz", "%25zz"},
        {"a%20b c%", "a%20b%20c%25"},
        {"caf\xC3\xA9%C3%A9", "caf%C3%A9%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(platform::percentEscapeComponentKeepingEscapes(c.input), c.expected);
    }
}

TEST(PercentEscape, ComponentEscapingThenDecodingGivesTheText) {
    for (std::string text : {"", "a b", "100% & more", "x=1&y=2#z", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::percentDecodeUtf8(platform::percentEscapeComponent(text)), text);
    }
}

TEST(Utf8, ValidityOfByteSequences) {
    EXPECT_TRUE(platform::isValidUtf8(""));
    EXPECT_TRUE(platform::isValidUtf8("ascii"));
    EXPECT_TRUE(platform::isValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
    EXPECT_FALSE(platform::isValidUtf8("\xC3"));
    EXPECT_FALSE(platform::isValidUtf8("\xE2\x82"));
    EXPECT_FALSE(platform::isValidUtf8("\xF0\x9F\x98"));
    EXPECT_FALSE(platform::isValidUtf8("\xE0\x80\xAF"));  // overlong
    EXPECT_FALSE(platform::isValidUtf8("\xF8\x88\x80\x80\x80"));
}

TEST(UrlReference, ResolvesAsTheStandardsExamplesSay) {
    // The normal and abnormal examples against the standard's base address.
    const std::string base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},         {"g", "http://a/b/c/g"},        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {";x", "http://a/b/c/;x"},  {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},    {"./", "http://a/b/c/"},      {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},  {"../..", "http://a/"},       {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"}, {"/./g", "http://a/g"},    {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."}, {"..g", "http://a/b/c/..g"},  {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"}, {"  /g\n", "http://a/g"},
    };
    for (const auto& [reference, expected] : cases) EXPECT_EQ(platform::resolveUrlReference(base, reference), expected)
        << reference;
    EXPECT_EQ(platform::resolveUrlReference("http://host", "a.html"), "http://host/a.html");
    EXPECT_EQ(platform::resolveUrlReference("/no/scheme", "a.html"), std::nullopt);
    EXPECT_EQ(platform::resolveUrlReference("", "https://x.test/"), "https://x.test/");
}
