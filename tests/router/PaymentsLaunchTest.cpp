// The payment commands parsed into their screens' launches, with no app
// launched: the PayU form and what is signed, the PayPal page and edition id
// with their decodings, the card payment's fields, and the payloads that open
// nothing.

#include <gtest/gtest.h>

#include "CommandUrls.h"
#include "platform/net/FormBody.h"
#include "platform/text/Crypto.h"
#include "router/PaymentCommands.h"

namespace tovimar::test {
namespace {

namespace payments = router::payments;
using Strings = std::vector<std::string>;

const payments::PayUSettings kPayU{"Kq7Zp2", "s4LtS4lt", "svc.example", "https://gateway.example"};
const std::string kTxnid = "20150601150405";

// amount $ order $ app $ first name $ - $ - $ phone $ - $ - $ - $ e-mail $ origin
std::string payuUrl(const std::string& firstName, const std::string& order = "o77") {
    return "callpayumoney:12.50$" + order + "$app1$" + firstName + "$x$x$9876543210$x$x$x$a@b.c$foodorder";
}

TEST(PayULaunch, FormCarriesExactlyTheValuesThatWereHashed) {
    struct Case {
        std::string firstName, order;
        std::string surl;  // after "http://svc.example/services/payu-success/orderId/"
    };
    const Case cases[] = {
        {"Ann", "o77", "o77/appId/app1"},
        {"Zo%C3%AB", "o77", "o77/appId/app1"},     // as the page sent it, undecoded
        {"a&b=c+d", "o77", "o77/appId/app1"},      // form characters survive the round trip
        {"x%26y", "o/7?", "o%2F7%3F/appId/app1"},  // the order id cannot leave its path segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstName);
        auto parsed = parsedCommand(payuUrl(c.firstName, c.order));
        ASSERT_TRUE(parsed);
        // The checksum sees the hash text; its answer is the form's hash.
        std::string hashed;
        auto launch = payments::parseCallPayUMoney(*parsed, kTxnid, kPayU, [&hashed](const std::string& text) {
            hashed = text;
            return platform::crypto::sha512Hex(text);
        });
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->nibName, "PayUResultWebViewController");
        EXPECT_TRUE(launch->mywebview.expired());  // the handler's to add
        const auto& request = launch->requestResultWebView;
        EXPECT_EQ(request.urlString, "https://gateway.example/_payment");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.timeoutInterval, 60);
        EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{
                                       {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}}));
        auto pairs = platform::formDecode(request.body);
        ASSERT_TRUE(pairs) << request.body;
        Strings names;
        std::map<std::string, std::string> v;
        for (const auto& [n, value] : *pairs) {
            names.push_back(n);
            v[n] = value;
        }
        EXPECT_EQ(names, (Strings{"service_provider", "key", "txnid", "amount", "productinfo", "firstname", "email",
                                  "udf1", "udf2", "udf3", "udf4", "udf5", "surl", "furl", "phone", "hash"}));
        EXPECT_EQ(v["service_provider"], "payu_paisa");
        EXPECT_EQ(v["key"], "Kq7Zp2");
        EXPECT_EQ(v["txnid"], kTxnid);
        EXPECT_EQ(v["amount"], "12.50");
        EXPECT_EQ(v["productinfo"], "i Phone");
        EXPECT_EQ(v["firstname"], c.firstName);
        EXPECT_EQ(v["email"], "a@b.c");
        EXPECT_EQ(v["phone"], "9876543210");
        EXPECT_EQ(v["surl"], "http://svc.example/services/payu-success/orderId/" + c.surl);
        EXPECT_EQ(v["furl"], "http://svc.example/services/payu-failure");
        EXPECT_EQ(hashed, "Kq7Zp2|" + kTxnid + "|12.50|i Phone|" + c.firstName + "|a@b.c|u1|u2|u3|u4|u5||||||s4LtS4lt");
        EXPECT_EQ(v["hash"], platform::crypto::sha512Hex(hashed));
        EXPECT_EQ(request.body.find("s4LtS4lt"), std::string::npos);  // the salt is never sent
    }
}

TEST(PaypalLaunch, PageDecodedAndEditionIdAsItStands) {
    struct Case {
        std::string url;
        std::string html;
        std::optional<std::string> newsstandID, checkBack;
    };
    const Case cases[] = {
        {"foodpaypal:%3Cb%3Epay%3C%2Fb%3E", "<b>pay</b>", std::nullopt, std::nullopt},
        {"ecompaypal:%3Cform%20action%3D'x'%3E", "<form action='x'>", std::nullopt, std::nullopt},
        {"foodpaypal:%zz%3Cb%3E", "", std::nullopt, std::nullopt},  // no valid text: the empty page
        {"foodpaypal:a&&b", "a&&b", std::nullopt, std::nullopt},    // one field: "&&" is the page's
        {"newsstandpaypal:%3Cb%3E&&ed%201", "<b>", "ed%201", "YES"},
        {"newsstandpaypal:%3Cb%3E&&ed-2&&more", "<b>", "ed-2", "YES"},
        {"newsstandpaypal:%FF&&", "", "", "YES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = c.url.starts_with("newsstandpaypal:") ? payments::parseNewsstandPaypal(*parsed, "Shop")
                                                            : std::optional(payments::parsePaypal(*parsed, "Shop"));
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->htmlString, c.html);
        EXPECT_EQ(launch->appname, "Shop");
        EXPECT_EQ(launch->newsstandID, c.newsstandID);
        EXPECT_EQ(launch->checkBack, c.checkBack);
        EXPECT_TRUE(launch->mainWebView.expired());
    }
}

// The card payment's launch strings, in the order of its members.
Strings stripeStrings(const RWStripeViewController::Launch& l) {
    return {l.nameStr,
            l.cardNumberStr,
            l.cvvStr,
            l.expirationMonthStr,
            l.expirationYearStr,
            l.orderId,
            l.appId,
            l.email,
            l.address,
            l.city,
            l.state,
            l.country,
            l.zip,
            l.product,
            l.currency,
            l.amount,
            l.reseller};
}

TEST(StripeLaunch, EachFieldAsItStandsAndTheUnusedOnesNowhere) {
    // Fields 7, 8 and 13 hold text found in no other field: the launch's
    // strings, compared whole, show they are not kept.
    const std::string url =
        "callstripe:4242424242424242$12$2030$987$Ann%20Lee$19.99$o1$cid7$key8$USD$a@b.c$app1$Tea%20x$unused13$"
        "Pune$MH$IN$411001$1%20Road$shop.example";
    auto parsed = parsedCommand(url);
    ASSERT_TRUE(parsed);
    auto launch = payments::parseCallStripe(*parsed);
    ASSERT_TRUE(launch);
    EXPECT_EQ(stripeStrings(*launch),
              (Strings{"Ann%20Lee", "4242424242424242", "987", "12", "2030", "o1", "app1", "a@b.c", "1%20Road", "Pune",
                       "MH", "IN", "411001", "Tea%20x", "USD", "19.99", "shop.example"}));
    EXPECT_TRUE(launch->stripeWebView.expired());
    EXPECT_EQ(launch->hud, nullptr);  // the handler puts up the overlay
}

TEST(PaymentLaunches, PayloadsShortOfTheirFieldsOpenNothing) {
    const auto fields = [](std::size_t n) { return router::ParsedCommand{"", Strings(n, "x")}; };
    EXPECT_FALSE(payments::parseCallPayUMoney(fields(11), kTxnid, kPayU, platform::crypto::sha512Hex));
    EXPECT_TRUE(payments::parseCallPayUMoney(fields(12), kTxnid, kPayU, platform::crypto::sha512Hex));
    EXPECT_FALSE(payments::parseNewsstandPaypal(fields(1), "Shop"));
    EXPECT_TRUE(payments::parseNewsstandPaypal(fields(2), "Shop"));
    EXPECT_FALSE(payments::parseCallStripe(fields(19)));
    EXPECT_TRUE(payments::parseCallStripe(fields(20)));
    // The router refuses such payloads before any parse: a command URL short
    // of its fields has not the shape of its command.
    EXPECT_FALSE(parsedCommand("callstripe:1$2$3", false));
    EXPECT_FALSE(parsedCommand("newsstandpaypal:%3Cb%3E", false));
}

}  // namespace
}  // namespace tovimar::test
