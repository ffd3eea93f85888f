// Nothing of src/ waits for an exchange with a server but the places of the
// reasoned list (BlockingCalls.h): on the real source tree, and on a small
// tree made at test time with one caller of each kind.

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

bool excepted(const BlockingException& e, const BlockingCall& call) {
    return e.file == call.file && (e.name == "*" || e.name == call.name);
}

TEST(Blocking, NothingUnderSrcWaitsForAnExchangeButTheListedPlaces) {
    const auto found = blockingCallsBelow(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src");
    for (const auto& call : found)
        if (std::none_of(kWaitsForAnExchange.begin(), kWaitsForAnExchange.end(),
                         [&](const BlockingException& e) { return excepted(e, call); }))
            ADD_FAILURE() << "src/" << describe(call)
                          << ": ask without waiting (HttpClient::sendAsync, or a form built on it) and take the "
                             "answer on the main run loop, so that no exchange holds the app";
    // An entry that nothing uses would let a new wait there go unseen.
    for (const auto& e : kWaitsForAnExchange) {
        EXPECT_FALSE(e.why.empty()) << e.file;
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const BlockingCall& c) { return excepted(e, c); }))
            << "src/" << e.file << " no longer waits with " << e.name << ": its entry goes";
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

INSTANTIATE_TEST_SUITE_P(
    Table, Callers,
    ::testing::Values(
        // The client's blocking calls, however they are qualified or reached.
        CallerCase{"auto r = platform::HttpClient::send(request);", "HttpClient::send"},
        CallerCase{"auto r = HttpClient :: send(request);", "HttpClient::send"},
        CallerCase{"auto call = &platform::HttpClient::send;", "HttpClient::send"},
        CallerCase{"platform::HttpClient::waitForAll(5);", "HttpClient::waitForAll"},
        // libcurl's own performers.
        CallerCase{"CURLcode rc = curl_easy_perform(curl);", "curl_easy_perform"},
        CallerCase{"::curl_multi_perform(multi, &running);", "curl_multi_perform"},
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
