// The services the ads stand on: the mobile ads client, the advertising
// identifier and its switch, reverse geocoding, XML documents read whole, the
// URL connection's redirect notices, the media type of an answer, and the
// virtual clock that waits for the network.

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"
#include "platform/net/UrlConnection.h"
#include "platform/services/AdvertisingIdentifier.h"
#include "platform/services/Geocoder.h"
#include "platform/services/MobileAds.h"
#include "platform/text/XmlDocument.h"
#include "platform/ui/Window.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"

using tovimar::test::LoopbackServer;
using tovimar::test::ScratchEnvironment;
using tovimar::test::ServerReply;

namespace {

// ---- mobile ads ----

struct AdsLog : platform::MobileAdsInterstitialDelegate {
    // The delegate calls are logged in the order they arrive, so the test can check their
    // sequence.
    std::vector<std::string> log;
    void interstitialDidReceiveAd(platform::MobileAdsInterstitial&) override { log.push_back("received"); }
    void interstitialDidFailToReceiveAdWithError(platform::MobileAdsInterstitial&,
                                                 const platform::ui::Error& e) override {
        log.push_back("failed " + e.description);
    }
    void interstitialDidDismissScreen(platform::MobileAdsInterstitial&) override { log.push_back("dismissed"); }
};

// An interstitial shows only once its load has been answered, and only once; after that it is used
// and no longer ready.
TEST(MobileAdsStandIn, AnInterstitialLoadsOnceShowsOnceAndTellsItsDelegate) {
    ScratchEnvironment s;
    auto window = std::make_shared<platform::ui::Window>(platform::ui::Screen::mainBounds());
    auto root = std::make_shared<platform::ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Running until idle lets the window and its root controller appear before the ad is presented
    // over the root.
    s.loop().runUntilIdle();
    auto log = std::make_shared<AdsLog>();
    auto ad = platform::MobileAdsInterstitial::create("unit-1");
    ad->setDelegate(log);
    auto& service = platform::MobileAdsSimulator::current();
    // answerLoads answers the pending loads and returns how many it answered: 0 before
    // loadRequest, 1 after.
    EXPECT_EQ(service.answerLoads(true), 0) << "nothing loads before loadRequest";
    ad->loadRequest();
    EXPECT_FALSE(ad->isReady());
    // Presenting before the load is answered does nothing.
    ad->presentFromRootViewController(*root);
    EXPECT_FALSE(root->presentedViewController()) << "not ready: not shown";
    EXPECT_EQ(service.answerLoads(true), 1);
    EXPECT_TRUE(ad->isReady());
    ad->presentFromRootViewController(*root);
    s.loop().runUntilIdle();
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_TRUE(ad->hasBeenUsed());
    EXPECT_FALSE(ad->isReady()) << "shown once";
    // dismissShown is true only while an ad is on screen, so the second call after the dismissal
    // is false.
    EXPECT_TRUE(service.dismissShown());
    s.loop().runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(log->log, (std::vector<std::string>{"received", "dismissed"}));
    EXPECT_FALSE(service.dismissShown());

    auto failing = platform::MobileAdsInterstitial::create("unit-2");
    failing->setDelegate(log);
    failing->loadRequest();
    // A failing answer passes its description to the delegate, here "No fill".
    EXPECT_EQ(service.answerLoads(false, "No fill"), 1);
    EXPECT_EQ(log->log.back(), "failed No fill");
}

// describe() lists the banner's frame and unit, and adds "loaded" once a request has been made.
TEST(MobileAdsStandIn, ABannerRecordsItsRequests) {
    ScratchEnvironment s;
    platform::MobileAdsBannerView banner(platform::ui::Rect(0, 0, 320, 50));
    banner.adUnitID = "unit-b";
    EXPECT_EQ(banner.describe(), "MobileAdsBanner (0, 0, 320, 50) unit=\"unit-b\"");
    banner.loadRequest();
    EXPECT_EQ(banner.requestsLoaded(), 1);
    EXPECT_EQ(banner.describe(), "MobileAdsBanner (0, 0, 320, 50) unit=\"unit-b\" loaded");
}

// The identifier is 36 characters long and stays the same after tracking is turned off; the switch
// only changes what isAdvertisingTrackingEnabled reports.
TEST(AdvertisingIdentifierStandIn, KeepsOneIdentifierWhateverTheSwitchSays) {
    ScratchEnvironment s;
    auto& ids = platform::AdvertisingIdentifierManager::sharedManager();
    std::string id = ids.advertisingIdentifier();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(ids.isAdvertisingTrackingEnabled());
    ids.setAdvertisingTrackingEnabled(false);
    EXPECT_FALSE(ids.isAdvertisingTrackingEnabled());
    EXPECT_EQ(ids.advertisingIdentifier(), id) << "honouring the switch is the app's duty";
}

// ---- reverse geocoding ----

TEST(GeocoderStandIn, AnswersOnALaterTurnWithWhatTheTestSet) {
    // Answers come on a later turn of the loop, so nothing is heard during the call itself.
    ScratchEnvironment s;
    auto geocoder = std::make_shared<platform::Geocoder>();
    std::vector<std::string> heard;
    auto listen = [&](const std::vector<platform::Placemark>& p, const std::optional<platform::LocationError>& e) {
        // An answer without an error must carry at least one placemark, since front() is read
        // unchecked.
        heard.push_back(e ? "error " + std::to_string(e->code) : p.front().locality);
    };
    platform::Location here;
    here.coordinate = {48.85, 2.35};
    geocoder->reverseGeocodeLocation(here, listen);
    EXPECT_TRUE(heard.empty());
    s.loop().runUntilIdle();
    // With no placemarks set, the look-up answers error 8.
    EXPECT_EQ(heard, std::vector<std::string>{"error 8"}) << "nothing set: no result";

    // The fourth placemark field is the locality that the listener records.
    platform::GeocoderSimulator::current().setPlacemarks({{"", "", "75001", "Paris", "IDF", "France"}});
    geocoder->reverseGeocodeLocation(here, listen);
    // A second look-up started while the first is pending answers error 10, and the first still
    // gets "Paris".
    geocoder->reverseGeocodeLocation(here, listen);
    s.loop().runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"error 8", "Paris", "error 10"})) << "one look-up at a time";

    // Resetting the geocoder before the loop runs means its pending look-up is never answered;
    // across the four calls, three look-ups are recorded.
    geocoder->reverseGeocodeLocation(here, listen);
    geocoder.reset();
    s.loop().runUntilIdle();
    EXPECT_EQ(heard.size(), 3u) << "a geocoder that went answers nothing";
    EXPECT_EQ(platform::GeocoderSimulator::current().lookups().size(), 3u);
}

// ---- XML documents ----

TEST(XmlDocument, ReadsNamesAttributesOwnTextAndChildren) {
    // text holds only the root's own text ("top" plus the decoded "&end"); childText gives the
    // first child of that name, CDATA comes back as raw text, and an empty element gives "".
    auto root = platform::parseXmlDocument(
        "<?xml version='1.0'?><ad type='banner' x:k='v' xmlns:x='urn:x'>top<a>1</a><b><![CDATA[<i>2</i>]]></b>"
        "<a>3</a>&amp;end<c/></ad>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "ad");
    EXPECT_EQ(root->attribute("type"), "banner");
    EXPECT_EQ(root->attribute("x:k"), "v");
    EXPECT_FALSE(root->attribute("missing"));
    EXPECT_EQ(root->text, "top&end");
    EXPECT_EQ(root->childText("a"), "1") << "the first child so named";
    EXPECT_EQ(root->childText("b"), "<i>2</i>");
    EXPECT_EQ(root->childText("c"), "");
    EXPECT_FALSE(root->childText("d"));
    // The children are a, b, a and c, so the repeated name counts twice.
    EXPECT_EQ(root->children.size(), 4u);
}

// An empty input, plain text, mismatched or unclosed tags, a declaration with no element, and two
// root elements all give no document.
TEST(XmlDocument, GivesNothingForWhatIsNotWellFormed) {
    for (const char* text : {"", "plain text", "<a><b></a>", "<a>", "<?xml version='1.0'?>", "<a/><b/>"})
        EXPECT_FALSE(platform::parseXmlDocument(text)) << text;
}

// ---- answers and redirects ----

TEST(HttpResponse, MediaTypeAndCharsetComeFromTheContentType) {
    // The header name is matched without regard to case; the media type and charset are
    // lowercased, parameters and quotes are stripped, and a missing part gives "".
    platform::HttpResponse r;
    r.headers = {{"content-type", "Text/HTML ; Charset=\"UTF-8\"; q=1"}};
    EXPECT_EQ(r.mimeType(), "text/html");
    EXPECT_EQ(r.textEncodingName(), "utf-8");
    r.headers = {{"Content-Type", "image/png"}};
    EXPECT_EQ(r.mimeType(), "image/png");
    EXPECT_EQ(r.textEncodingName(), "");
    r.headers.clear();
    EXPECT_EQ(r.mimeType(), "");
}

// Returning the request follows the redirect, and returning nullopt when follow is false stops it.
struct RedirectLog : platform::UrlConnectionDelegate {
    std::vector<std::string> log;
    bool follow = true;
    std::optional<platform::HttpRequest> willSendRequest(platform::UrlConnection&, const platform::HttpRequest& request,
                                                         const platform::HttpResponse& response) override {
        // The logged request is the next one to be sent, so it shows the method after the redirect
        // rules have been applied.
        log.push_back("redirect " + std::to_string(response.status) + " " + request.method + " " + request.url);
        if (!follow) return std::nullopt;
        return request;
    }
    void didReceiveResponse(platform::UrlConnection&, const platform::HttpResponse& r) override {
        log.push_back("response " + std::to_string(r.status));
    }
    void didReceiveData(platform::UrlConnection&, const std::string& data) override { log.push_back("data " + data); }
    void didFinishLoading(platform::UrlConnection&) override { log.push_back("finished"); }
    void didFailWithError(platform::UrlConnection&, const platform::UrlError& e) override {
        log.push_back("failed " + std::to_string(e.code));
    }
};

class ConnectionRedirects : public ::testing::Test {
protected:
    ScratchEnvironment s;
    LoopbackServer server;
    std::shared_ptr<RedirectLog> delegate = std::make_shared<RedirectLog>();

    // The request's own following is off, so every hop passes through willSendRequest; the
    // background wait lets runUntilIdle wait for outstanding HTTP work before returning.
    void start(const std::string& path, const std::string& method = "GET") {
        platform::HttpRequest request;
        request.url = server.url(path);
        request.method = method;
        request.followRedirects = false;
        platform::UrlConnection::start(request, delegate);
        s.loop().setBackgroundWait([] { platform::HttpClient::waitForAll(10); });
        s.loop().runUntilIdle();
    }
};

// A POST answered with 303 goes on as GET; the relative "b/c?x=1" resolves against /a to /b/c?x=1;
// and the 302 to an absolute address is followed to /d.
TEST_F(ConnectionRedirects, AreToldToTheDelegateWhichFollowsThemOrStops) {
    server.reply("/a", {303, "", "text/plain", {{"Location", "b/c?x=1"}}});
    server.reply("/b/c", {302, "", "text/plain", {{"Location", server.url("/d")}}});
    server.reply("/d", {200, "done", "text/plain", {}});
    start("/a", "POST");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"redirect 303 GET " + server.url("/b/c?x=1"),
                                                       "redirect 302 GET " + server.url("/d"), "response 200",
                                                       "data done", "finished"}));
    EXPECT_EQ(server.requestsTo("/b/c")[0].method, "GET") << "a 303 goes on with GET";

    delegate->log.clear();
    delegate->follow = false;
    // When the delegate stops at the first redirect, the 303 itself is delivered as the response,
    // and /b/c keeps only the one request from the first run.
    start("/a");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"redirect 303 GET " + server.url("/b/c?x=1"), "response 303",
                                                       "finished"}));
    EXPECT_EQ(server.requestsTo("/b/c").size(), 1u) << "a redirect the delegate stops is not followed";
}

// A redirect back to the same path ends in HTTPTooManyRedirects, after at most 17 requests.
TEST_F(ConnectionRedirects, EndlessRedirectsFail) {
    server.reply("/loop", {302, "", "text/plain", {{"Location", "/loop"}}});
    start("/loop");
    EXPECT_EQ(delegate->log.back(), "failed " + std::to_string(platform::http_error::HTTPTooManyRedirects));
    EXPECT_LE(server.requestsTo("/loop").size(), 17u);
}

// ---- the clock that waits for the network ----

TEST(BackgroundWait, HandOversArriveBeforeTheVirtualClockMoves) {
    ScratchEnvironment s;
    LoopbackServer server;
    server.reply("/x", {200, "x", "text/plain", {}});
    // The background wait lets the loop wait for outstanding network answers before it moves the
    // virtual clock.
    s.loop().setBackgroundWait([] { platform::HttpClient::waitForAll(10); });
    double answeredAt = -1;
    s.loop().after(5, [&] {
        platform::HttpRequest r;
        r.url = server.url("/x");
        platform::HttpClient::sendAsync(r, [&](const platform::HttpResponse&) { answeredAt = s.loop().now(); });
    });
    s.loop().advance(60);
    // The request is sent at virtual second 5, and its answer is handed over at 5 even though the
    // clock is advanced to 60.
    EXPECT_DOUBLE_EQ(answeredAt, 5);
}

}  // namespace
