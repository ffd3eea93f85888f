// The one builder of page calls: values escaped into their strings, numbers as
// numbers, formats checked against their arguments when the call is compiled,
// and secrets masked in the record only.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/PageCall.h"

namespace tovimar {
namespace {

using page_call::accepts;

// A text can never fill a number place: such a call does not compile.
static_assert(!accepts<std::string>("torchstatus('%ld')"));
static_assert(!accepts<const char*>("f(%d)"));
static_assert(!accepts<Secret>("f(%i)"));
static_assert(!accepts<std::string>("f(%f)"));
// Numbers take number places only, and truth values and characters are no numbers.
static_assert(!accepts<std::int64_t>("f('%@')"));
static_assert(!accepts<bool>("f(%d)"));
static_assert(!accepts<char>("f(%d)"));
// Places and arguments agree in number.
static_assert(!accepts<>("f('%@')"));
static_assert(!accepts<std::string, std::string>("f('%@')"));
static_assert(!accepts<int>("f()"));
// What fits.
static_assert(accepts<std::string, std::string>("barcode_view('%@','%@')"));
static_assert(accepts<Secret>("setDeviceToken(\"%@\");"));
static_assert(accepts<std::int64_t>("$('#b').append('%ld');"));
static_assert(accepts<int, unsigned, long long>("f(%d,%lu,%lld)"));
static_assert(accepts<double, int>("f(%f,%f)"));
static_assert(accepts<>("100%% done()"));
static_assert(accepts<std::string>("f('%@', '%x')"));  // an unknown conversion stays as written

TEST(PageCall, TextIsEscapedIntoItsStringAndNumbersStayNumbers) {
    struct Case {
        const char* label;
        std::string built;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"quotes", pageCall("f('%@',\"%@\")", std::string("it's"), "say \"hi\"").text(),
         "f('it\\'s',\"say \\\"hi\\\"\")"},
        {"script end", pageCall("f('%@')", "</script><script>x()").text(), "f('\\x3C/script\\x3E\\x3Cscript\\x3Ex()')"},
        {"line breaks",
         pageCall("f('%@')",
                  "a\nb\xE2\x80\xA8"
                  "c")
             .text(),
         "f('a\\nb\\u2028c')"},
        {"whole numbers", pageCall("torchstatus('%ld');f(%d,%lu)", std::int64_t{-2}, 7, 9u).text(),
         "torchstatus('-2');f(7,9)"},
        {"decimals", pageCall("f(%f,%f)", 1.5, 2).text(), "f(1.500000,2.000000)"},
        {"percent sign", pageCall("f('100%%','%@')", "x").text(), "f('100%','x')"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.label;
}

TEST(PageCall, ASecretReachesThePageWholeAndTheRecordMasked) {
    platform::MarkedText call = pageCall("setDeviceToken(\"%@\",\"%@\");", secret("0a\"1b"), "open");
    EXPECT_EQ(call.text(), "setDeviceToken(\"0a\\\"1b\",\"open\");");
    EXPECT_EQ(call.masked(), "setDeviceToken(\"<secret>\",\"open\");");
    EXPECT_FALSE(pageCall("f('%@')", "open").hasSecrets());
}

}  // namespace
}  // namespace tovimar
