// The ad request: its query byte for byte at the ad server, its encodings, the
// public address read from the check page, the location it sends, and when a
// request starts at all.

#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/AdRequest.h"
#include "common/SingletonClass.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AdvertisingIdentifier.h"
#include "platform/services/Device.h"
#include "platform/services/Geocoder.h"
#include "platform/services/Location.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Text.h"

namespace tovimar::test {
namespace {

using platform::Orientation;

// ---- encodings ----

struct EncodingCase {
    // text is the input; urlEncoded is what stringByUrlEncoding gives; plainInQuery is how
    // escapePlainQueryValue writes the text into the query.
    const char* text;
    const char* urlEncoded;    // stringByUrlEncoding
    const char* plainInQuery;  // a plain field after the whole address's escaping
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, FieldEncodingAndTheWholeAddressEscaping) {
    const auto& c = GetParam();
    EXPECT_EQ(ads::stringByUrlEncoding(c.text), c.urlEncoded);
    // In these rows stringByUrlEncoding keeps letters, digits and -._~ and writes each other byte
    // as capital %XX. escapePlainQueryValue also keeps !*'();:@$,/? and the brackets, but escapes
    // &, =, +, % and #, so a value can neither start a new field nor end the query.
    EXPECT_EQ(ads::escapePlainQueryValue(c.text), c.plainInQuery);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Encodings,
    ::testing::Values(EncodingCase{"abc-._~09", "abc-._~09", "abc-._~09"}, EncodingCase{"a b", "a%20b", "a%20b"},
                      EncodingCase{"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D",
                                   "!*'();:@%26%3D%2B$,/?%25%23[]"},
                      EncodingCase{"x=1&y=2", "x%3D1%26y%3D2", "x%3D1%26y%3D2"},
                      EncodingCase{"\xC3\xA9", "%C3%A9", "%C3%A9"}, EncodingCase{"\"<>", "%22%3C%3E", "%22%3C%3E"}));

TEST(AdRequestUrl, EncodedFieldsAreEscapedTwiceAndMissingValuesReadAsNull) {
    ads::AdRequestValues v;
    v.orientation = "portrait";
    v.adType = "vast";
    v.country = "";
    v.deviceKind = "ipad_app";
    v.userAgent = "UA";
    v.systemVersion = "7.1";
    v.publisherId = "p q";
    v.latitude = "1.000000";
    v.longitude = "2.000000";
    v.advertisingIdentifier = "ID";
    // The encoded field s goes through stringByUrlEncoding and then through the whole address's
    // escaping: 'p q' becomes p%20q and then p%2520q. Unset values print as (null), also inside
    // bundleid and refttag, while the empty country prints as nothing. The field order, and the
    // fixed pub_type, device_name and ver values, are part of the expected text.
    EXPECT_EQ(ads::adRequestUrl("http://ads.test", v),
              "http://ads.test/md.request_test1.php?device_orientation=portrait&ads_type=vast&pub_id=(null)"
              "&pub_type=APP&bundleid=com.tovimar.(null)&appName=(null)&i=(null)&country=&device_name=IOS"
              "&rt=ipad_app&u=UA&o=(null)&v=7.1&s=p%2520q&latitude=1.000000&longitude=2.000000"
              "&pub_category=(null)&idfa=ID&refttag=com.app.app(null)&ver=1");
}

TEST(AdRequestUrl, PlainValuesCannotAddFields) {
    ads::AdRequestValues v;
    v.userAgent = "Agent+1&idfa=spoof#x";
    v.category = "Food & Drink";
    std::string url = ads::adRequestUrl("http://ads.test", v);
    // The + in the user agent and the & and = around it are escaped, so no spoofed idfa field
    // appears; the category's blanks become %20 and its & becomes %26.
    EXPECT_NE(url.find("&u=Agent%2B1%26idfa%3Dspoof%23x&"), std::string::npos) << url;
    EXPECT_NE(url.find("&pub_category=Food%20%26%20Drink&"), std::string::npos) << url;
    EXPECT_EQ(url.find('#'), std::string::npos);
}

// ---- the public address ----

struct AddressCase {
    const char* name;
    std::string page;
    std::optional<std::string> address;
};

class PublicAddress : public ::testing::TestWithParam<AddressCase> {};

// Tags are replaced by blanks, and the word taken begins right after the first blank that follows
// the case-sensitive 'Address:' and runs to the next blank. Two blanks in a row, or nothing after
// the label, give an empty word and no address. Only the first match counts, an unclosed tag at
// the end does no harm, and a page longer than kMaxPublicIpPage is refused even when the address
// comes first.
TEST_P(PublicAddress, IsTheWordAfterAddressOnceTheTagsAreBlanks) {
    EXPECT_EQ(ads::publicAddressFromPage(GetParam().page), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PublicAddress,
    ::testing::Values(
        AddressCase{"CheckPage",
                    "<html><head><title>Current IP Check</title></head><body>Current IP Address: 203.0.113.7"
                    "</body></html>\r\n",
                    "203.0.113.7"},
        AddressCase{"NoTags", "Address: 198.51.100.2", "198.51.100.2"},
        AddressCase{"TagRightAfter", "Address:<br>192.0.2.1<br>", "192.0.2.1"},
        AddressCase{"TwoBlanksGiveAnEmptyWord", "<b>Address:</b>  192.0.2.1", std::nullopt},
        AddressCase{"FirstOfTwo", "<p>Address: 10.0.0.1</p><p>Address: 10.0.0.2</p>", "10.0.0.1"},
        AddressCase{"LastWord", "<p>Address:</p>", std::nullopt},
        AddressCase{"NoAddressWord", "<p>IP 10.0.0.1</p>", std::nullopt},
        AddressCase{"OtherCase", "address: 10.0.0.1", std::nullopt}, AddressCase{"Empty", "", std::nullopt},
        AddressCase{"UnclosedTag", "Address: 10.0.0.3 <p", "10.0.0.3"},
        AddressCase{"TooLong", "Address: 10.0.0.4 " + std::string(ads::kMaxPublicIpPage, 'x'), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the request at the ad server ----

// The user agent of the test device as the request carries it.
std::string escapedUserAgent() {
    // The test device's user agent, with each space written as %20 and the brackets, semicolons,
    // commas and slashes left as they are.
    return "Mozilla/5.0%20(iPhone;%20CPU%20iPhone%20OS%208_4%20like%20Mac%20OS%20X)%20AppleWebKit/600.1.4"
           "%20(KHTML,%20like%20Gecko)%20Mobile/12H143";
}

TestAppOptions spacedApp() {
    TestAppOptions o;
    // The bundle name has spaces, so the expected query shows them as %20 in both bundleid and
    // appName.
    o.bundleFiles["Info.json"] =
        R"({"CFBundleName":"My Ads App","CFBundleIdentifier":"com.tovimar.myads","CFBundleVersion":"1.0"})";
    return o;
}

TEST(AdRequest, ReachesTheServerByteForByte) {
    AdWorld w(spacedApp());
    // After the launch's configuration read, which writes the bundle's own category.
    platform::UserDefaults::standard().setString("Food Trucks", "appCategory");
    // The check page answers, and the address on it becomes the i field.
    w.server.reply(kIpPath, {200, "<html><body>Current IP Address: 203.0.113.7</body></html>", "text/html", {}});
    w.reply("<ad type=\"noAd\"/>");
    w.app.env().device().setOrientation(Orientation::LandscapeLeft);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    // A publisher id with a space shows the double escaping in the s field, pub%25201.
    delegate->publisherId = "pub 1";
    auto banner = w.banner(delegate);

    auto requests = w.adRequests();
    ASSERT_EQ(requests.size(), 1u);
    // pub_id and refttag carry the delegate's app id, 12345, and pub_category carries the category
    // set above with its blank encoded.
    EXPECT_EQ(requests[0].query,
              "device_orientation=portrait&ads_type=banner&pub_id=12345&pub_type=APP"
              "&bundleid=com.tovimar.My%20Ads%20App&appName=My%20Ads%20App&i=203.0.113.7&country=US&device_name=IOS"
              "&rt=iphone_app&u=" +
                  escapedUserAgent() +
                  "&o=6D1A3F0C-2B4E-4F7A-9C1D-0E5B8A7C3D21&v=8.4&s=pub%25201&latitude=37.785834"
                  "&longitude=-122.406417&pub_category=Food%20Trucks&idfa=3F2504E0-4F89-41D3-9A0C-0305E82C3301"
                  "&refttag=com.app.app12345&ver=1");
    // One GET that asks for XML and sends the shared singleton's user agent, and the check page is
    // fetched exactly once.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Accept"), "text/xml");
    EXPECT_EQ(requests[0].header("User-Agent"), SingletonClass::singleton().userAgent());
    EXPECT_EQ(w.server.requestsTo(kIpPath).size(), 1u);
}

struct FieldCase {
    const char* name;
    Orientation orientation;
    bool tracking;
    bool ipPage;
    bool appId;
    const char* field;
    const char* expected;
};

class RequestFields : public ::testing::TestWithParam<FieldCase> {};

// Each row changes one input, such as orientation, tracking, the check page or the app id, and
// checks one query field.
TEST_P(RequestFields, CarryTheDeviceAndTheUsersChoices) {
    const auto& c = GetParam();
    AdWorld w;
    // No category: the sample configuration's is removed.
    w.app.defaults().removeObjectForKey("appCategory");
    // Without this reply the check page gives no address, and the i field reads (null).
    if (c.ipPage) w.server.reply(kIpPath, {200, "Address: 192.0.2.9", "text/plain", {}});
    platform::AdvertisingIdentifierManager::sharedManager().setAdvertisingTrackingEnabled(c.tracking);
    w.app.env().device().setOrientation(c.orientation);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    if (!c.appId) delegate->appId.reset();
    auto banner = w.banner(delegate);
    auto requests = w.adRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(field(requests[0].query, c.field), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFields,
    ::testing::Values(
        FieldCase{"LandscapeRight", Orientation::LandscapeRight, true, true, true, "device_orientation", "landscape"},
        FieldCase{"FaceUp", Orientation::FaceUp, true, true, true, "device_orientation", "portrait"},
        FieldCase{"UpsideDown", Orientation::PortraitUpsideDown, true, true, true, "device_orientation", "portrait"},
        FieldCase{"TrackingOn", Orientation::Portrait, true, true, true, "idfa",
                  "3F2504E0-4F89-41D3-9A0C-0305E82C3301"},
        FieldCase{"TrackingOff", Orientation::Portrait, false, true, true, "idfa",
                  "00000000-0000-0000-0000-000000000000"},
        FieldCase{"IpPage", Orientation::Portrait, true, true, true, "i", "192.0.2.9"},
        FieldCase{"NoIpPage", Orientation::Portrait, true, false, true, "i", "(null)"},
        FieldCase{"NoCategory", Orientation::Portrait, true, true, true, "pub_category", "(null)"},
        FieldCase{"AppId", Orientation::Portrait, true, true, true, "refttag", "com.app.app12345"},
        FieldCase{"NoAppId", Orientation::Portrait, true, true, false, "refttag", "com.app.app(null)"},
        FieldCase{"NoAppIdPubId", Orientation::Portrait, true, true, false, "pub_id", "(null)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- when a request starts ----

TEST(AdRequest, StartsOncePerDelegate) {
    AdWorld w;
    auto first = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(first);
    // w.banner already set `first`, so setting it again is the repeat case.
    banner->setDelegate(first);
    w.settle();
    EXPECT_EQ(w.adRequests().size(), 1u) << "the same delegate again starts nothing";
    auto second = std::make_shared<RecordingBannerDelegate>();
    banner->setDelegate(second);
    w.settle();
    EXPECT_EQ(w.adRequests().size(), 2u) << "a new delegate starts a request";
    banner->setDelegate(std::weak_ptr<BrezmontBannerViewDelegate>());
    w.settle();
    EXPECT_EQ(w.adRequests().size(), 2u) << "no delegate, no request";
}

struct LabelCase {
    const char* name;
    bool delegate;
    std::optional<std::string> publisherId;
    const char* label;
};

class ErrorLabels : public ::testing::TestWithParam<LabelCase> {};

// Without a usable delegate or publisher id the banner sends nothing and tells the delegate of no
// failure. Instead it shows one red label naming the cause, filling its bounds, with numberOfLines
// 0.
TEST_P(ErrorLabels, ShowWhyNothingWasAskedFor) {
    const auto& c = GetParam();
    AdWorld w;
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    delegate->publisherId = c.publisherId;
    // The banner is made by hand rather than through w.banner, so the test can leave it without a
    // delegate.
    auto banner = BrezmontBannerView::initWithFrame(platform::ui::Rect(0, 617, 375, 50));
    w.app.mainScreen().view()->addSubview(banner);
    // With no delegate to set, requestAd starts the attempt directly.
    if (c.delegate)
        banner->setDelegate(delegate);
    else
        banner->requestAd();
    w.settle();
    EXPECT_TRUE(w.adRequests().empty());
    EXPECT_TRUE(delegate->failures.empty());
    ASSERT_EQ(banner->subviews().size(), 1u);
    auto* label = dynamic_cast<platform::ui::Label*>(banner->subviews()[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, c.label);
    EXPECT_EQ(label->frame(), banner->bounds());
    EXPECT_EQ(label->numberOfLines, 0);
    EXPECT_TRUE(label->textColor->sameColor(platform::ui::Color::rgba(1, 0, 0)));
}

// A missing delegate, a delegate with no publisher id (nullopt) and an empty publisher id each
// give their own label text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorLabels,
    ::testing::Values(LabelCase{"NoDelegate", false, std::string("pub1"), "BrezmontBannerViewDelegate not set"},
                      LabelCase{"NoAnswer", true, std::nullopt,
                                "BrezmontBannerViewDelegate does not implement publisherIdForBrezmontBannerView:"},
                      LabelCase{"Empty", true, std::string(""),
                                "BrezmontBannerViewDelegate returned invalid publisher ID."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- location ----

TEST(AdRequest, SendsTheLastFixAndStopsItsOneLocationManager) {
    AdWorld w;
    auto& location = platform::LocationSimulator::current();
    location.setStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    platform::GeocoderSimulator::current().setPlacemarks({{"1", "Main St", "10001", "New York", "NY", "USA"}});
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    auto manager = banner->locationManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->updatingLocation());
    // Location updates start with the banner, and until a fix arrives the banner reports the
    // default address.
    EXPECT_EQ(banner->location(), ads::settings::defaultAddress());

    location.deliverFix(40.7580, -73.9855);
    w.settle();
    EXPECT_FALSE(manager->updatingLocation()) << "stopped after its fix";
    // The placemark's parts are joined by blanks within a line and by newlines between lines.
    EXPECT_EQ(banner->location(), "1 Main St\n10001 New York\nNY\nUSA");

    banner->requestAd();
    w.settle();
    // The next request reuses the same manager and sends the fix's coordinates with six decimals.
    EXPECT_EQ(banner->locationManager(), manager) << "one manager per banner";
    auto requests = w.adRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[1].query, "latitude"), "40.758000");
    EXPECT_EQ(field(requests[1].query, "longitude"), "-73.985500");
}

TEST(AdRequest, ALocationFailureIsToldOnce) {
    AdWorld w;
    platform::LocationSimulator::current().setStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    auto banner = w.banner(std::make_shared<RecordingBannerDelegate>());
    platform::LocationSimulator::current().deliverError({platform::location_error::Denied, "denied"});
    w.settle();
    auto* alert = w.app.topAlert();
    ASSERT_NE(alert, nullptr);
    // The first location error shows one alert, described as title, message and buttons.
    EXPECT_EQ(alert->describe(), "\"Error\" | \"Failed to Get Your Location\" | [\"OK\"]");
    alert->tapButton("OK");
    banner->requestAd();
    platform::LocationSimulator::current().deliverError({platform::location_error::Denied, "denied"});
    w.settle();
    // After that alert has been dismissed, a second error shows none, and the request falls back
    // to the default latitude.
    EXPECT_EQ(w.app.topAlert(), nullptr);
    EXPECT_EQ(field(w.adRequests().back().query, "latitude"), ads::settings::defaultLatitude());
}

}  // namespace
}  // namespace tovimar::test
