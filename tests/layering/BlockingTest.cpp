// Nothing of src/ waits for an exchange with a server but the places of the
// reasoned list (BlockingCalls.h): read in what the built objects import
// (kBlockingSymbols) and in the text, on the real tree; the text check on a
// small tree made at test time with one caller of each kind.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlockingCalls.h"
#include "BlockingCheck.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::layering {
namespace {

using test::TempDir;
using test::writeFile;

namespace fs = std::filesystem;

TEST(Blocking, NothingUnderSrcWaitsForAnExchangeButTheListedPlaces) {
    const fs::path src = fs::path(TOVIMAR_SOURCE_DIR) / "src";
    const auto objects = objectsListedIn("src.txt");
    ASSERT_FALSE(objects.empty());
    const char* const kHow =
        ": ask without waiting (HttpClient::sendAsync, or a form built on it) and take the answer on the main run "
        "loop, so that no exchange holds the app";
    const auto imported = symbolUses(objects, kBlockingSymbols, src);
    expectOnlyListedUses(kWaitsForAnExchange, imported, blockingCallsBelow(src), kHow, " no longer waits with ");
    // The objects alone show each listed wait of a named call (the HTTP client's
    // own calls are in its object, none of its imports): the table's names are
    // those of the built symbols, whatever the text calls them.
    for (const auto& place : kWaitsForAnExchange) {
        if (place.name == "*") continue;
        EXPECT_TRUE(std::any_of(imported.begin(), imported.end(), [&](const SymbolUse& use) {
            return use.file == place.file && use.name == place.name;
        })) << "src/" << place.file << " imports " << place.name;
    }
}

struct CallerCase {
    const char* code;  // one line of a function's body
    const char* name;  // what the check finds; "" when nothing
};

void PrintTo(const CallerCase& c, std::ostream* out) { *out << c.code; }

class Callers : public ::testing::TestWithParam<CallerCase> {};

TEST_P(Callers, AreFoundByTheCallTheyMakeAndNotByWhatOnlyLooksLikeIt) {
    const auto& c = GetParam();
    TempDir root("tovimar-blocking");
    writeFile(root.path() / "feeds/List.cpp",
              std::string("#include \"feeds/List.h\"\nvoid f() {\n") + c.code + "\n}\n");
    const auto found = blockingCallsBelow(root.path());
    if (std::string(c.name).empty()) {
        for (const auto& call : found) ADD_FAILURE() << describe(call);
        return;
    }
    ASSERT_EQ(found.size(), 1u) << c.code;
    EXPECT_EQ(found[0].file, "feeds/List.cpp");
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].name, c.name);
    EXPECT_EQ(describe(found[0]), "feeds/List.cpp:3: " + std::string(c.name) + " waits for an exchange");
}

// A fragment included into a source (.inc, .ipp) or a header of another
// name (.hpp) is read as the source is.
TEST(Blocking, CallsInIncludedFragmentsAreFound) {
    TempDir root("tovimar-blocking");
    for (const char* ending : {".inc", ".ipp", ".hpp"})
        writeFile(root.path() / (std::string("feeds/List") + ending), "void f() {\n    curl_easy_perform(curl);\n}\n");
    std::vector<std::string> found;
    for (const auto& call : blockingCallsBelow(root.path())) found.push_back(describe(call));
    EXPECT_EQ(found, (std::vector<std::string>{"feeds/List.hpp:2: curl_easy_perform waits for an exchange",
                                               "feeds/List.inc:2: curl_easy_perform waits for an exchange",
                                               "feeds/List.ipp:2: curl_easy_perform waits for an exchange"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Callers,
    ::testing::Values(
        // The client's blocking calls, however they are qualified or reached.
        CallerCase{"auto r = platform::HttpClient::send(request);", "platform::HttpClient::send"},
        CallerCase{"auto r = HttpClient :: send(request);", "platform::HttpClient::send"},
        CallerCase{"auto call = &platform::HttpClient::send;", "platform::HttpClient::send"},
        CallerCase{"platform::HttpClient::waitForAll(5);", "platform::HttpClient::waitForAll"},
        // libcurl's own performers.
        CallerCase{"CURLcode rc = curl_easy_perform(curl);", "curl_easy_perform"},
        CallerCase{"::curl_multi_perform(multi, &running);", "curl_multi_perform"},
        // ...after what only looks like a raw text or a digit separator: a
        // macro's name ending in R before a text, a wide character.
        CallerCase{"log(BAR\"(x\"); curl_easy_perform(curl);", "curl_easy_perform"},
        CallerCase{"wchar_t quote = L'\"'; curl_easy_perform(curl);", "curl_easy_perform"},
        // Asking without waiting, and what only looks like a blocking call.
        CallerCase{"platform::HttpClient::sendAsync(request, done);", ""},
        CallerCase{"socket.send(bytes); HttpClientSend::send(x);", ""},
        CallerCase{"// HttpClient::send(request) held the app", ""},
        CallerCase{"/* curl_easy_perform(curl) */ int x = 1'000;", ""},
        CallerCase{"log(\"HttpClient::send(request)\");", ""},
        CallerCase{"log(R\"(curl_easy_perform(curl))\");", ""},
        CallerCase{"char quote = '\"'; auto r = HttpClient::sendLater(request);", "" }));

}  // namespace
}  // namespace tovimar::layering
