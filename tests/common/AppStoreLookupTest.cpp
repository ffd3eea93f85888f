// The one App Store look-up, asked without waiting: what each kind of reply
// gives the screens (a reply too long to take included), the look-up's own
// address and time-out from the settings.

#include <optional>

#include <gtest/gtest.h>

#include "AppWorld.h"
#include "common/AppSettings.h"
#include "common/AppStoreLookup.h"
#include "platform/net/Http.h"
#include "support/LoopbackServer.h"

using tovimar::AppStoreLookup;
using tovimar::lookUpAppInStoreLater;
using tovimar::test::AppWorld;
using tovimar::test::ServerReply;

namespace {

class StoreLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the look-up at the loopback server and gives it a 5-second time-out.
        world.env().settings().set(tovimar::settings::kAppStoreLookupUrl, server.url("/lookup"));
        world.env().settings().set(tovimar::settings::kAppStoreLookupTimeout, "5");
    }
    // The look-up's result, which comes on the main run loop.
    AppStoreLookup lookUp() {
        // Filled by the callback, which runs on the main run loop.
        std::optional<AppStoreLookup> result;
        lookUpAppInStoreLater([&result](const AppStoreLookup& r) { result = r; });
        EXPECT_TRUE(world.waitFor([&] { return result.has_value(); })) << "the look-up answers";
        // If the wait times out, an empty result comes back, so the field checks fail instead of
        // throwing.
        return result.value_or(AppStoreLookup{});
    }
    AppWorld world;
    tovimar::test::LoopbackServer server;
};

struct ReplyCase {
    const char* name;
    std::string body;
    // Whether a JSON reply was taken.
    bool replied;
    // Number of entries in "results", whatever "resultCount" says.
    std::size_t count;
    // The first result's "trackViewUrl", present only when it is text.
    std::optional<std::string> address;
};

TEST_F(StoreLookup, EachReplyGivesWhatCameBack) {
    // Only the first result's address is used. A number as the address gives no address, and a
    // reply that is not JSON or is over the size cap counts as no reply.
    const ReplyCase cases[] = {
        {"found", R"({"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})", true, 1,
         "https://store.example/app/id7"},
        {"not in the store", R"({"resultCount":0,"results":[]})", true, 0, std::nullopt},
        {"first result without an address", R"({"results":[{"trackName":"x"},{"trackViewUrl":"y"}]})", true, 2,
         std::nullopt},
        {"address that is no text", R"({"results":[{"trackViewUrl":7}]})", true, 1, std::nullopt},
        {"no results list", R"({"errorMessage":"bad"})", true, 0, std::nullopt},
        {"JSON that is no object", R"([1,2])", true, 0, std::nullopt},
        {"no JSON", "<html>busy</html>", false, 0, std::nullopt},
        // However well-formed, a reply past the client's cap is no reply.
        {"found, but longer than any reply may be",
         R"({"results":[{"trackViewUrl":"https://store.example/app/id7"}])" +
             std::string(platform::kDefaultMaxBodyBytes, ' ') + "}",
         false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case replaces the server's reply before its own look-up.
        server.reply("/lookup", ServerReply{200, c.body, "application/json", {}});
        AppStoreLookup r = lookUp();
        EXPECT_EQ(r.replied, c.replied) << c.name;
        // `isObject` holds only for a reply that was taken and starts with '{'.
        EXPECT_EQ(r.isObject, c.replied && c.body.front() == '{') << c.name;
        EXPECT_EQ(r.resultCount, c.count) << c.name;
        EXPECT_EQ(r.storeAddress, c.address) << c.name;
        // `notInStore` holds only for a reply that was taken and has no results.
        EXPECT_EQ(r.notInStore(), c.replied && c.count == 0) << c.name;
    }
    auto requests = server.requestsTo("/lookup");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    // The look-up is a GET whose query starts with the bundle identifier.
    EXPECT_EQ(requests[0].query.rfind("bundleId=", 0), 0u) << requests[0].query;
}

TEST_F(StoreLookup, ASilentStoreEndsAtTheTimeOutWithNoReply) {
    // The server holds the request and never answers it.
    server.hold("/lookup");
    world.env().settings().set(tovimar::settings::kAppStoreLookupTimeout, "0.25");
    AppStoreLookup r = lookUp();
    EXPECT_FALSE(r.replied);
    // No reply does not count as not being in the store.
    EXPECT_FALSE(r.notInStore());
    // Lets the held request end before the test finishes.
    server.release("/lookup");
}

TEST_F(StoreLookup, AnAddressWithAQueryKeepsIt) {
    world.env().settings().set(tovimar::settings::kAppStoreLookupUrl, server.url("/lookup?country=de"));
    server.reply("/lookup", ServerReply{200, "{}", "application/json", {}});
    lookUp();
    auto requests = server.requestsTo("/lookup");
    ASSERT_EQ(requests.size(), 1u);
    // The query from the setting is kept, with the bundle identifier added after an '&'.
    EXPECT_EQ(requests[0].query.rfind("country=de&bundleId=", 0), 0u) << requests[0].query;
}

}  // namespace
