// The two parses of the configuration file: the delegate's launch parse and
// the main screen's parse with its ads, title-bar images, fence lists,
// geofence switch and region step.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ads/AdSettings.h"
#include "ads/MainScreenAds.h"
#include "app/AppDelegate.h"
#include "app/ConfigurationReader.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "notifications/Fences.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/services/Location.h"
#include "platform/ui/Alert.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

// Writes the Documents copy and runs the main screen's parse on it.
void screenParse(TestApp& t, const std::string& elements) {
    // The screen parse reads the Documents copy rather than the bundle copy. This write is what
    // gives each call its input. The launch parse has already run on the bundle copy when the
    // TestApp was built.
    t.writeHomeFile("Documents/Tovimar.xml", configXml(elements));
    // Keys written by the parse can be read back through defaults() at once. Only the write to
    // disk waits for the run loop, which is why most tests read keys without calling runUntilIdle.
    t.mainScreen().loadDataFromXML();
}

// Builds one complete fencingData block with every fence element. The scheduleType is anyTime, so
// there are no pushSchedule elements, and the four link and media elements are empty. The default
// message "Hello" is what FencesPastTheShortestListAreLeftOut erases by exact text.
std::string fenceXml(const std::string& lat, const std::string& lon, const std::string& unit, const std::string& radius,
                     const std::string& message = "Hello") {
    // Values are pasted in without escaping, so callers pass text that is already valid XML. The
    // entity case, for example, inserts "&amp;" itself.
    return "<fencingData><latitudeFence>" + lat + "</latitudeFence><longitudeFence>" + lon +
           "</longitudeFence><distanceType>" + unit + "</distanceType><fenceRadius>" + radius +
           "</fenceRadius><fenceMessage>" + message +
           "</fenceMessage><scheduleType>anyTime</scheduleType><fenceMsgInternalUrl></fenceMsgInternalUrl>"
           "<fenceMsgUrl></fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound></fenceMsgSound></fencingData>";
}

// Ad requests are recorded in order under the "ad" channel. Tests compare the whole vector, so an
// extra or reordered request fails them just as a missing one does.
std::vector<std::string> adEvents(const TestApp& t) { return t.events("ad"); }

// ---- the launch parse ----

TEST(LaunchParse, AppliesItsEightElements) {
    // The bundle copy feeds the launch parse. appTheme is included only to show that the launch
    // leaves it alone: themecolor stays unset until the screen parse.
    TestApp t(withBundleConfig(configXml(R"(
        <headerBarBackgroundColor>#112233</headerBarBackgroundColor>
        <appId>10452</appId>
        <appCategory>Food</appCategory>
        <reseller>example.net</reseller>
        <servernamekulo>svc</servernamekulo>
        <layout>slidemenu</layout>
        <lang>sa</lang>
        <version>2.0</version>
        <appTheme>red</appTheme>)")));
    auto& d = t.appDelegate();
    auto& ud = t.defaults();
    // headerBarBackgroundColor is stored under a different key, barBackgroundColor, in the same
    // turn as launch.
    EXPECT_EQ(ud.stringForKey("barBackgroundColor"), "#112233");
    // appId is kept twice: on the delegate, and in defaults under "appID" with different
    // capitalisation.
    EXPECT_EQ(d.appID(), "10452");
    EXPECT_EQ(ud.stringForKey("appID"), "10452");
    EXPECT_EQ(ud.stringForKey("appCategory"), "Food");
    EXPECT_EQ(d.resellerValue(), "example.net");
    EXPECT_EQ(ud.stringForKey("reseller"), "example.net");
    // The delegate's copy of servernamekulo gets a dot appended ("svc" becomes "svc."), while
    // defaults keep the raw "svc".
    EXPECT_EQ(d.resellerInitialValue(), "svc.");
    EXPECT_EQ(ud.stringForKey("servernamekulo"), "svc");
    // At launch, layout lives only on the delegate. The "layout" key is written later by the
    // screen parse, as ThemeElementsWriteTheirKeys shows.
    EXPECT_EQ(d.appLayoutValue(), "slidemenu");
    EXPECT_EQ(d.langValue(), "sa");
    EXPECT_EQ(ud.stringForKey("lang"), "sa");
    EXPECT_FALSE(ud.hasKey("layout"));
    // Elements of the screen parse wait for it.
    EXPECT_FALSE(ud.hasKey("themecolor"));
}

// The second appId overwrites the first. Its blanks and newline survive, so the value is " 2 \n",
// not "2".
TEST(LaunchParse, LaterElementWinsAndValuesAreNotTrimmed) {
    TestApp t(withBundleConfig(configXml("<appId>1</appId><appId> 2 \n</appId>")));
    EXPECT_EQ(t.appDelegate().appID(), " 2 \n");
}

// The three predefined entities are decoded, and the value is the whole decoded text, not just the
// part after the last entity.
TEST(LaunchParse, EntityInsideAValueArrivesWhole) {
    TestApp t(withBundleConfig(configXml("<reseller>shop&amp;co&lt;1&gt;.example</reseller>")));
    EXPECT_EQ(t.appDelegate().resellerValue(), "shop&co<1>.example");
}

// The launch hears of its own elements only, wherever they stand; a value is
// still the text since the last element start inside it.
TEST(LaunchParse, ValuesAreTheSameWhereverItsElementsStand) {
    // Each value is the text gathered since the most recent element start. For appId, the start of
    // <x> clears "1", "2" is gathered, the end of x is ignored, and "3" is appended, giving "23".
    // The same rule gives reseller "9" and layout "menu", because <b/> clears "slide". CDATA
    // counts as text, and lang is picked up even inside fencingData.
    TestApp t(withBundleConfig(configXml(R"(
        <fencingData indexval="1"><latitudeFence>40.1</latitudeFence><lang>sa</lang></fencingData>
        <appId>1<x>2</x>3</appId>
        <reseller>r<version>9</version></reseller>
        <appTheme><layout>slide<b/>menu</layout></appTheme>
        <servernamekulo><![CDATA[svc]]></servernamekulo>)")));
    auto& d = t.appDelegate();
    EXPECT_EQ(d.langValue(), "sa");
    EXPECT_EQ(d.appID(), "23");
    EXPECT_EQ(d.resellerValue(), "9");
    EXPECT_EQ(d.appLayoutValue(), "menu");
    EXPECT_EQ(d.resellerInitialValue(), "svc.");
    // version is present in the document but leaves no key in defaults.
    EXPECT_FALSE(t.defaults().hasKey("version"));
}

TEST(LaunchParse, MalformedDocumentKeepsWhatCameBeforeTheError) {
    // The end tag "</lang" has no closing bracket, so the parse stops there. appId was applied at
    // its own end tag, while lang never reached one and reseller comes after the error.
    TestApp t(withBundleConfig("<app><appId>5</appId><lang>sa</lang <reseller>r</reseller></app>"));
    EXPECT_EQ(t.appDelegate().appID(), "5");
    EXPECT_EQ(t.appDelegate().langValue(), "");
    EXPECT_EQ(t.appDelegate().resellerValue(), "");
    // Even after a failed launch parse, the main screen comes up with its default start page.
    EXPECT_EQ(t.mainScreen().startPage, "index.html");
}

TEST(LaunchParse, MissingBundleCopyLeavesEverythingEmpty) {
    TestAppOptions o;
    // Without the sample bundle, there is no bundle configuration for the launch parse to read.
    o.sampleBundle = false;
    TestApp t(o);
    EXPECT_EQ(t.appDelegate().appID(), "");
    EXPECT_EQ(t.mainScreen().startPage, "index.html");
    // The first-launch flag is still recorded when there is nothing to parse.
    EXPECT_TRUE(t.defaults().boolForKey("HasLaunchedOnce"));
}

// ---- hostile and over-long values ----

// A small file that repeats one large internal entity thousands of times: the
// parse stops at the XML layer's budget as at any malformed file, keeping what
// came before, and nothing near the expanded size is stored.
std::string amplifiedConfiguration() {
    // The DOCTYPE declares one internal entity of 100 × 1024 = 102,400 'x' characters. The file
    // stays small while the declared expansion is huge.
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE app [<!ENTITY big \"" + std::string(100 * 1024, 'x') +
                      "\">]>\n<app><appId>77</appId><lang>sa</lang><appName>";
    // 20,000 five-byte references add 100,000 bytes to the file. Expanded in full, they would be
    // 20,000 × 102,400 = 2,048,000,000 characters of appName.
    for (int i = 0; i < 20000; ++i) xml += "&big;";
    // reseller and appTheme come after the references, so their absence shows that the parse
    // stopped inside appName.
    return xml + "</appName><reseller>late.example</reseller><appTheme>red</appTheme></app>\n";
}

TEST(HostileConfiguration, EntityAmplificationStopsBothParsesAndStoresNothingLarge) {
    auto xml = amplifiedConfiguration();
    TestApp t(withBundleConfig(xml));
    // appId and lang end before appName begins, so they are kept as at any malformed file.
    EXPECT_EQ(t.appDelegate().appID(), "77");
    EXPECT_EQ(t.appDelegate().langValue(), "sa");
    EXPECT_EQ(t.appDelegate().resellerValue(), "");  // after the stop

    // The same document is now given to the screen parse as the Documents copy.
    t.writeHomeFile("Documents/Tovimar.xml", xml);
    t.mainScreen().loadDataFromXML();
    // Running the loop lets the deferred write reach the file, so the size check below sees what
    // would be stored on disk.
    t.runUntilIdle();
    EXPECT_FALSE(t.defaults().hasKey("appName"));
    EXPECT_FALSE(t.defaults().hasKey("themecolor"));
    // The region step runs only when the parse reaches the end of the document, and this parse
    // never does.
    EXPECT_FALSE(t.defaults().hasKey("geofencetocreate"));  // the region step needs the end of the document
    EXPECT_EQ(t.mainScreen().configuration().appName, "");
    // 64 KiB is below the size of a single 102,400-character expansion, so even one stored copy of
    // the entity would fail this check.
    EXPECT_LT(std::filesystem::file_size(t.defaults().file()), 64u * 1024);
}

TEST(HostileConfiguration, ValueLongerThanTheCeilingIsNotStored) {
    // These two strings sit on either side of the boundary: a value of exactly
    // kConfigurationValueCeiling characters is kept, and one more character drops it.
    const std::string huge(kConfigurationValueCeiling + 1, 'v');
    const std::string atCeiling(kConfigurationValueCeiling, 'c');
    TestApp t(withBundleConfig(
        configXml("<appId>" + huge + "</appId><reseller>" + atCeiling + "</reseller><lang>sa</lang>")));
    // An over-long value is dropped whole, not cut down. Neither the delegate nor defaults get any
    // part of it, and lang after it still applies.
    EXPECT_EQ(t.appDelegate().appID(), "");
    EXPECT_FALSE(t.defaults().hasKey("appID"));
    EXPECT_EQ(t.appDelegate().resellerValue(), atCeiling);
    EXPECT_EQ(t.appDelegate().langValue(), "sa");

    // setString takes the value first and the key second. Seeding themecolor shows that a dropped
    // appTheme leaves an earlier value in place instead of clearing it.
    t.defaults().setString("kept", "themecolor");
    screenParse(t,
                "<appTheme>" + huge + "</appTheme><appName>" + huge + "</appName><pageTextColor>#fff</pageTextColor>");
    // The over-long appTheme did not overwrite the seeded value.
    EXPECT_EQ(t.defaults().stringForKey("themecolor"), "kept");
    EXPECT_FALSE(t.defaults().hasKey("appName"));
    EXPECT_EQ(t.mainScreen().configuration().appName, "");
    // A normal element after two dropped ones still applies, so dropping a value does not end the
    // parse.
    EXPECT_EQ(t.defaults().stringForKey("textcolor"), "#fff");
}

TEST(ScreenParse, ItsKeysReachTheStoreInOneWriteAtTheEndOfTheTurn) {
    TestApp t;
    // writeCount counts writes of the store to its file, so it measures persistence, not the keys
    // set in memory.
    int before = t.defaults().writeCount();
    screenParse(t,
                "<appTheme>red</appTheme><pageTextColor>#000</pageTextColor><appBackground>bg.png</appBackground>"
                "<headerBarTextColor>#fff</headerBarTextColor><navigationBarType>text</navigationBarType>"
                "<appName>App</appName><layout>bottom</layout>");
    // The screen parse sets all seven keys in memory without writing the file.
    EXPECT_EQ(t.defaults().writeCount(), before);
    t.runUntilIdle();
    // One turn of the run loop writes all of them together, so the count rises by exactly one.
    EXPECT_EQ(t.defaults().writeCount(), before + 1);
    // A second store opened on the same file proves the values reached disk and are not only held
    // in memory.
    platform::UserDefaults onDisk(t.defaults().file());
    EXPECT_EQ(onDisk.stringForKey("themecolor"), "red");
    EXPECT_EQ(onDisk.stringForKey("layout"), "bottom");
}

// ---- the screen parse: keys and properties ----

TEST(ScreenParse, ThemeElementsWriteTheirKeys) {
    TestApp t;
    // Each row maps an element to its key. Several keys differ from their element names, for
    // example appBackground to Bgimage, plan to planType, navigationBarType to barType and
    // headerBarTextColor to barTextColor.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"appBackground", "Bgimage"},
        {"pageTextColor", "textcolor"},
        {"appTheme", "themecolor"},
        {"headerBarFont", "headerBarFont"},
        {"headerBarBackgroundColor", "barBackgroundColor"},
        {"headerBarTextColor", "barTextColor"},
        {"secondaryButtonBgColor", "secondaryButtonBgColor"},
        {"primaryButtonBgColor", "primaryButtonBgColor"},
        {"buttonTextColor", "buttonTextColor"},
        {"navigationBarType", "barType"},
        {"reseller", "reseller"},
        {"servernamekulo", "servernamekulo"},
        {"plan", "planType"},
        {"layout", "layout"},
        {"appName", "appName"},
    };
    std::string elements;
    // Each element gets its own value "v-<element>", so two crossed mappings would show up as
    // wrong values rather than passing silently.
    for (const auto& [element, key] : table) elements += "<" + element + ">v-" + element + "</" + element + ">";
    screenParse(t, elements);
    // Streaming the element name into each failure message identifies the row that failed.
    for (const auto& [element, key] : table) EXPECT_EQ(t.defaults().stringForKey(key), "v-" + element) << element;
}

TEST(ScreenParse, ElementsFillTheScreensProperties) {
    TestApp t;
    using Field = std::string ScreenConfiguration::*;
    // A table of pointers to members. appName appears twice because it fills both appName and
    // m_pAppName, so the document holds two appName elements with the same value.
    const std::vector<std::pair<std::string, Field>> table = {
        {"appName", &ScreenConfiguration::appName},
        {"appName", &ScreenConfiguration::m_pAppName},
        {"layout", &ScreenConfiguration::layout},
        {"uaId", &ScreenConfiguration::trakingid},
        {"inAppNavigation", &ScreenConfiguration::hasNavigationSupport},
        {"appUpdate", &ScreenConfiguration::refresh_appUpdate},
        {"autoUpdatePage", &ScreenConfiguration::refresh_autoUpdate},
        {"appUpdateAvailable", &ScreenConfiguration::refresh_appUpdateAvailable},
        {"updateButton", &ScreenConfiguration::refresh_updateButton},
        {"rateAndShare", &ScreenConfiguration::refresh_rateAndShare},
        {"appUpdateAvailableDesc", &ScreenConfiguration::refresh_appUpdateAvailableDesc},
        {"enableShare", &ScreenConfiguration::refresh_enableShare},
        {"rateAndShareDesc", &ScreenConfiguration::refresh_rateAndShareDesc},
        {"rateNow", &ScreenConfiguration::refresh_rateNow},
        {"shareNow", &ScreenConfiguration::refresh_shareNow},
        {"date", &ScreenConfiguration::refresh_date},
        {"applicationUpdated", &ScreenConfiguration::refresh_applicationUpdated},
        {"lastNotification", &ScreenConfiguration::refresh_lastNotification},
        {"noUpdateAbailable", &ScreenConfiguration::refresh_noUpdateAbailable},
    };
    std::string elements;
    for (const auto& [element, field] : table) elements += "<" + element + ">v-" + element + "</" + element + ">";
    screenParse(t, elements);
    auto& screen = t.mainScreen();
    // .*field reads the member named by the row from the screen's configuration.
    for (const auto& [element, field] : table) EXPECT_EQ(screen.configuration().*field, "v-" + element) << element;
}

TEST(ScreenParse, PlaceholderDescriptionIsIgnored) {
    TestApp t;
    // This first value is ordinary text, so it is stored.
    screenParse(t, "<rateAndShareDesc>Tell your friends</rateAndShareDesc>");
    // The decoded text "Rate & Share Description" is ignored, so the comparison is made after
    // entity decoding. The earlier value stays.
    screenParse(t, "<rateAndShareDesc>Rate &amp; Share Description</rateAndShareDesc>");
    EXPECT_EQ(t.mainScreen().configuration().refresh_rateAndShareDesc, "Tell your friends");
    // One added character makes the text no longer the ignored one, so it replaces the stored
    // value.
    screenParse(t, "<rateAndShareDesc>Rate &amp; Share Description!</rateAndShareDesc>");
    EXPECT_EQ(t.mainScreen().configuration().refresh_rateAndShareDesc, "Rate & Share Description!");
}

TEST(ScreenParse, LayoutBottomSetsTheBottomSpaceForGood) {
    TestApp t;
    // The bottom space of the ads starts at zero.
    EXPECT_EQ(t.mainScreen().ads().bottomSize(), 0);
    screenParse(t, "<layout>bottom</layout>");
    // "bottom" sets the bottom space to 70.
    EXPECT_EQ(t.mainScreen().ads().bottomSize(), 70);
    // A later layout changes the layout property but leaves the bottom space at 70.
    screenParse(t, "<layout>slidemenu</layout>");
    EXPECT_EQ(t.mainScreen().ads().bottomSize(), 70);
    EXPECT_EQ(t.mainScreen().configuration().layout, "slidemenu");
}

TEST(ScreenParse, EntityInsideAValueArrivesWhole) {
    TestApp t;
    // The helper writes an empty fenceMsgUrl. Here it is swapped for one holding "&amp;", so the
    // fence's web link must come through decoded and whole.
    std::string fence = fenceXml("1", "1", "mtr", "10");
    const std::string emptyUrl = "<fenceMsgUrl></fenceMsgUrl>";
    fence.replace(fence.find(emptyUrl), emptyUrl.size(), "<fenceMsgUrl>http://x.example/?a=1&amp;b=2</fenceMsgUrl>");
    // &apos; is decoded along with &amp;.
    screenParse(t, "<appName>Tom &amp; Jerry&apos;s</appName>" + fence);
    EXPECT_EQ(t.mainScreen().configuration().appName, "Tom & Jerry's");
    ASSERT_EQ(t.mainScreen().geofenceRegions().fences().size(), 1u);
    EXPECT_EQ(t.mainScreen().geofenceRegions().fences()[0].webLink, "http://x.example/?a=1&b=2");
}

TEST(ScreenParse, MalformedDocumentKeepsWhatCameBeforeAndSkipsTheRegionStep) {
    TestApp t;
    // "</plan" has no closing bracket. appTheme ended before the error, while plan never reached
    // its end tag and appBackground comes after the error.
    t.writeHomeFile("Documents/Tovimar.xml",
                    "<app><appTheme>red</appTheme><plan>Gold</plan <appBackground>x</appBackground></app>");
    t.mainScreen().loadDataFromXML();
    EXPECT_EQ(t.defaults().stringForKey("themecolor"), "red");
    EXPECT_FALSE(t.defaults().hasKey("planType"));
    EXPECT_FALSE(t.defaults().hasKey("Bgimage"));
    // With the parse stopped early, the region step does not run and geofencetocreate is not
    // written.
    EXPECT_FALSE(t.defaults().hasKey("geofencetocreate"));
}

TEST(ScreenParse, MissingDocumentsCopyWritesNothingAndEmptiesTheFenceLists) {
    TestApp t;
    auto& screen = t.mainScreen();
    // A default TestApp has no Documents copy, so this parse finds nothing to read.
    screen.loadDataFromXML();
    EXPECT_FALSE(t.defaults().hasKey("themecolor"));
    EXPECT_FALSE(t.defaults().hasKey("geofencetocreate"));
    // The fences of an earlier parse go too.
    screenParse(t, fenceXml("1", "1", "mtr", "10"));
    ASSERT_EQ(screen.geofenceRegions().fences().size(), 1u);
    // Removing the copy and parsing again shows the lists are emptied before the read, even when
    // there is no file to read.
    std::filesystem::remove(t.home() / "Documents/Tovimar.xml");
    screen.loadDataFromXML();
    EXPECT_TRUE(screen.geofenceRegions().fences().empty());
}

// ---- ads ----

struct AdUnitCase {
    // The text placed in both ad-unit elements.
    const char* value;
    // Whether that text is stored and both ads are requested.
    bool accepted;
};

class AdUnits : public ::testing::TestWithParam<AdUnitCase> {};

TEST_P(AdUnits, RejectedValuesAreNotStoredAndCreateNoAd) {
    const auto& c = GetParam();
    TestApp t;
    std::string v = c.value;
    // The banner and interstitial elements get the same value, so both must follow the same rule.
    screenParse(t, "<appMobIdBannerIphone>" + v + "</appMobIdBannerIphone><appMobIdInterstitialIphone>" + v +
                       "</appMobIdInterstitialIphone>");
    if (c.accepted) {
        EXPECT_EQ(t.defaults().stringForKey("appMobIdBannerIphone"), v);
        EXPECT_EQ(t.defaults().stringForKey("appMobIdInterstitialIphone"), v);
        // Requests come in a fixed order: banner first, then interstitial.
        EXPECT_EQ(adEvents(t),
                  (std::vector<std::string>{"banner requested for " + v, "interstitial requested for " + v}));
    } else {
        EXPECT_FALSE(t.defaults().hasKey("appMobIdBannerIphone"));
        EXPECT_FALSE(t.defaults().hasKey("appMobIdInterstitialIphone"));
        EXPECT_TRUE(adEvents(t).empty());
    }
}

// Only four exact texts are rejected: "NULL", "Null", a single blank and the empty text. The
// lowercase "null" and a blank before "NULL" both pass, so the match is case-sensitive and
// untrimmed.
INSTANTIATE_TEST_SUITE_P(Values, AdUnits,
                         ::testing::Values(AdUnitCase{"NULL", false}, AdUnitCase{"Null", false}, AdUnitCase{" ", false},
                                           AdUnitCase{"", false}, AdUnitCase{"null", true},
                                           AdUnitCase{"ca-app-pub-3940256099942544/2934735716", true},
                                           AdUnitCase{" NULL", true}));

TEST(Ads, InterstitialIsMadeAtEveryParseThatNamesIt) {
    TestApp t;
    screenParse(t, "<appMobIdInterstitialIphone>unit-1</appMobIdInterstitialIphone>");
    // A second parse of the same copy requests the interstitial again, giving two requests. No
    // banner is requested, because no banner element is present.
    t.mainScreen().loadDataFromXML();
    EXPECT_EQ(adEvents(t).size(), 2u);
}

// The in-house banner asks its ad network at once: here a loopback port nobody answers.
TestAppOptions noAdNetwork() {
    TestAppOptions o;
    // A loopback address where connections are refused, so the in-house banner's immediate request
    // fails at once without reaching any network.
    std::string nowhere = LoopbackServer::refusedUrl();
    o.settings[ads::settings::kAdServer] = nowhere;
    // The public IP page points at the same refused address.
    o.settings[ads::settings::kPublicIpPage] = nowhere + "/cgi-bin/check_ip.cgi";
    return o;
}

TEST(Ads, FreePlanCreatesTheInHouseBannerOnce) {
    TestApp t(noAdNetwork());
    screenParse(t, "<plan>Free</plan>");
    // plan "Free" sets both in-house flags.
    EXPECT_TRUE(t.mainScreen().ads().brezmontflagparsecheck());
    EXPECT_TRUE(t.mainScreen().ads().brezmontflag());
    // A second parse with the same plan leaves a single request in total, so the banner is made
    // once.
    t.mainScreen().loadDataFromXML();
    EXPECT_EQ(adEvents(t), std::vector<std::string>{"in-house banner requested"});
}

TEST(Ads, PlanWithABlankBeforeFreeIsStoredAsItIsAndCreatesNoBanner) {
    TestApp t;
    // The blank before Free is stored as it is and does not match "Free", so neither the flag nor
    // a banner follows.
    screenParse(t, "<plan> Free</plan>");
    EXPECT_EQ(t.defaults().stringForKey("planType"), " Free");
    EXPECT_FALSE(t.mainScreen().ads().brezmontflagparsecheck());
    EXPECT_TRUE(adEvents(t).empty());
}

TEST(Ads, InHouseSwitchTrueCreatesTheBannerUnlessItExists) {
    TestApp t(noAdNetwork());
    // The switch set to "False" creates nothing.
    screenParse(t, "<brezmontiPhone>False</brezmontiPhone>");
    EXPECT_TRUE(adEvents(t).empty());
    // Two triggers in one document, the switch at "True" and the plan "Free", still give a single
    // in-house banner request.
    screenParse(t, "<brezmontiPhone>True</brezmontiPhone><plan>Free</plan>");
    EXPECT_EQ(adEvents(t), std::vector<std::string>{"in-house banner requested"});
}

TEST(Ads, PlanBlanksTheNowPlayingTitleWhileACodePageIsOpen) {
    TestApp t;
    auto& app = t.application();
    // Starting now-playing info with a title, so a change to it can be seen.
    app.nowPlayingInfo = {{"title", "Song"}};
    // A plan alone leaves the title alone, because the "codepage" key is not set yet.
    screenParse(t, "<plan>Gold</plan>");
    EXPECT_EQ(app.nowPlayingInfo, (nlohmann::json{{"title", "Song"}}));
    // Value and key are both "codepage" here. With that key holding that value, the next parse
    // sets the title to a single blank.
    t.defaults().setString("codepage", "codepage");
    t.mainScreen().loadDataFromXML();
    EXPECT_EQ(app.nowPlayingInfo, (nlohmann::json{{"title", " "}}));
}

// ---- title-bar images ----

const char* const kHeaderElements[] = {"header_320_44",   "header_480_44",   "header_750_88",
                                       "header_1136_88",  "header_1242_132", "header_1334_88",
                                       "header_2208_132", "header_1536_88",  "header_2048_88"};
// The four title-bar image keys. Each case expects exactly one of them to be written.
const char* const kTitleBarKeys[] = {"iphonecustomportraitheaderimage", "iphonecustomlandscapeheaderimage",
                                     "ipadcustomportraitheaderimage", "ipadcustomlandscapeheaderimage"};

struct TitleBarCase {
    const char* device;
    bool landscape;
    // Orientation and device decide which of the four keys is written. With navElements, these two
    // elements decide the value.
    bool navElements;  // the document holds only the two nav_header elements
    // The only key the case expects to be written.
    const char* key;
    // The value expected under that key, which is the name of the element that wins.
    const char* value;
};

class TitleBarImage : public ::testing::TestWithParam<TitleBarCase> {};

TEST_P(TitleBarImage, OneKeyPerDeviceAndOrientation) {
    const auto& c = GetParam();
    TestApp t(onDevice(c.device));
    // The orientation is set before the parse. runUntilIdle delivers the change so the parse sees
    // it.
    if (c.landscape) t.env().device().setOrientation(platform::Orientation::LandscapeLeft);
    t.runUntilIdle();
    std::string elements;
    if (c.navElements) {
        elements =
            "<nav_header_image_name>nav_header_image_name</nav_header_image_name>"
            "<nav_header_ipad_image_name>nav_header_ipad_image_name</nav_header_ipad_image_name>";
    } else {
        // Each of the nine elements holds its own name, so the stored value names the element that
        // was chosen.
        for (const char* e : kHeaderElements) elements += std::string("<") + e + ">" + e + "</" + e + ">";
    }
    screenParse(t, elements);
    // Exactly one key is written and the other three must stay absent.
    for (const char* key : kTitleBarKeys) {
        if (std::string(key) == c.key)
            EXPECT_EQ(t.defaults().stringForKey(key), c.value) << key;
        else
            EXPECT_FALSE(t.defaults().hasKey(key)) << key;
    }
}

// iphone4 and iphone5 share header_320_44 in portrait but differ in landscape (480_44 against
// 1136_88). With only the nav elements, iPhones take nav_header_image_name and iPads, ipad-mini
// included, take nav_header_ipad_image_name.
INSTANTIATE_TEST_SUITE_P(
    DevicesAndOrientations, TitleBarImage,
    ::testing::Values(TitleBarCase{"iphone4", false, false, "iphonecustomportraitheaderimage", "header_320_44"},
                      TitleBarCase{"iphone5", false, false, "iphonecustomportraitheaderimage", "header_320_44"},
                      TitleBarCase{"iphone6", false, false, "iphonecustomportraitheaderimage", "header_750_88"},
                      TitleBarCase{"iphone6plus", false, false, "iphonecustomportraitheaderimage", "header_1242_132"},
                      TitleBarCase{"iphone4", true, false, "iphonecustomlandscapeheaderimage", "header_480_44"},
                      TitleBarCase{"iphone5", true, false, "iphonecustomlandscapeheaderimage", "header_1136_88"},
                      TitleBarCase{"iphone6", true, false, "iphonecustomlandscapeheaderimage", "header_1334_88"},
                      TitleBarCase{"iphone6plus", true, false, "iphonecustomlandscapeheaderimage", "header_2208_132"},
                      TitleBarCase{"ipad", false, false, "ipadcustomportraitheaderimage", "header_1536_88"},
                      TitleBarCase{"ipad", true, false, "ipadcustomlandscapeheaderimage", "header_2048_88"},
                      TitleBarCase{"iphone6", false, true, "iphonecustomportraitheaderimage", "nav_header_image_name"},
                      TitleBarCase{"iphone5", true, true, "iphonecustomlandscapeheaderimage", "nav_header_image_name"},
                      TitleBarCase{"ipad", true, true, "ipadcustomlandscapeheaderimage", "nav_header_ipad_image_name"},
                      TitleBarCase{"ipad-mini", false, true, "ipadcustomportraitheaderimage",
                                   "nav_header_ipad_image_name"}));

// ---- fences ----


TEST(Fences, ListsAreFilledInDocumentOrderAndAnyTimeFillsTheSchedules) {
    TestApp t;
    // The second fence is weekly and sets every schedule, link and media element, in contrast to
    // the anyTime fence from fenceXml.
    screenParse(t,
                fenceXml("1", "2", "mtr", "100", "first") +
                    "<fencingData><latitudeFence>3</latitudeFence><longitudeFence>4</longitudeFence>"
                    "<distanceType>km</distanceType><fenceRadius>1</fenceRadius><fenceMessage>second</fenceMessage>"
                    "<scheduleType>weekly</scheduleType><pushScheduleDate>d1</pushScheduleDate>"
                    "<pushScheduleDateEnd>d2</pushScheduleDateEnd><pushScheduleMon>09:00:00-17:00:00</pushScheduleMon>"
                    "<pushScheduleTue>t</pushScheduleTue><pushScheduleWed>w</pushScheduleWed>"
                    "<pushScheduleThur>th</pushScheduleThur><pushScheduleFri>f</pushScheduleFri>"
                    "<pushScheduleSat>sa</pushScheduleSat><pushScheduleSun>su</pushScheduleSun>"
                    "<fenceMsgInternalUrl>page.html</fenceMsgInternalUrl><fenceMsgUrl>http://w</fenceMsgUrl>"
                    "<fenceMsgImage>http://i</fenceMsgImage><fenceMsgSound>bell.wav</fenceMsgSound></fencingData>");
    auto& s = t.mainScreen();
    // Fences come in the order of the document's fencingData blocks.
    ASSERT_EQ(s.geofenceRegions().fences().size(), 2u);
    const Fence& first = s.geofenceRegions().fences()[0];
    const Fence& second = s.geofenceRegions().fences()[1];
    EXPECT_EQ((std::vector<std::string>{first.latitude, first.longitude, first.distanceType, first.radius,
                                        first.message}),
              (std::vector<std::string>{"1", "2", "mtr", "100", "first"}));
    EXPECT_EQ((std::vector<std::string>{second.latitude, second.longitude, second.distanceType, second.radius,
                                        second.message}),
              (std::vector<std::string>{"3", "4", "km", "1", "second"}));
    // "anyTime" gives the first fence empty schedule entries.
    for (const std::string* entry : {&first.scheduleMon, &first.scheduleDate, &first.scheduleDateEnd,
                                     &first.scheduleSun, &first.internalUrl, &first.webLink, &first.image,
                                     &first.sound})
        EXPECT_EQ(*entry, "");
    // Weekly schedule texts are stored as given. "09:00:00-17:00:00" is not split or checked.
    EXPECT_EQ(second.scheduleMon, "09:00:00-17:00:00");
    EXPECT_EQ(second.scheduleDate, "d1");
    EXPECT_EQ(second.scheduleDateEnd, "d2");
    EXPECT_EQ(second.scheduleSun, "su");
    EXPECT_EQ(second.internalUrl, "page.html");
    EXPECT_EQ(second.webLink, "http://w");
    EXPECT_EQ(second.image, "http://i");
    EXPECT_EQ(second.sound, "bell.wav");
    // The next parse starts from empty lists.
    s.loadDataFromXML();
    EXPECT_EQ(s.geofenceRegions().fences().size(), 2u);
}

struct RadiusCase {
    const char* unit;
    const char* radius;
    // The expected region radius in metres after the unit is applied.
    double metres;
};

class FenceRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(FenceRadius, UnitDecidesTheRegionRadius) {
    const auto& c = GetParam();
    TestApp t;
    // The fence switch is needed for any region to be watched, as
    // WithoutTheSwitchNoRegionIsWatched shows.
    screenParse(t, "<fence>true</fence>" + fenceXml("40.7580", "-73.9855", c.unit, c.radius));
    auto regions = platform::LocationSimulator::current().monitoredRegions();
    ASSERT_EQ(regions.size(), 1u);
    // A region's identifier is its fence's index as text, starting at "0".
    EXPECT_EQ(regions[0].identifier, "0");
    EXPECT_NEAR(regions[0].radius, c.metres, 1e-6);
    // "40.7580" is read as the number 40.758.
    EXPECT_DOUBLE_EQ(regions[0].center.latitude, 40.758);
    EXPECT_DOUBLE_EQ(regions[0].center.longitude, -73.9855);
}

// Only "MTR" and "mtr" mean metres, and only "KM" and "km" multiply by 1000. Any other unit,
// including "Km", "Mtr", "miles" and the empty text, multiplies by 1609.344, so 2.5 gives 4023.36.
// The radius is read from its leading number: " 75abc" gives 75, and "many" gives 0 while still
// watching a region.
INSTANTIATE_TEST_SUITE_P(Units, FenceRadius,
                         ::testing::Values(RadiusCase{"MTR", "150", 150}, RadiusCase{"mtr", "150", 150},
                                           RadiusCase{"KM", "2", 2000}, RadiusCase{"km", "2", 2000},
                                           RadiusCase{"Km", "1", 1609.344}, RadiusCase{"miles", "1", 1609.344},
                                           RadiusCase{"", "2.5", 4023.36}, RadiusCase{"Mtr", "1", 1609.344},
                                           RadiusCase{"mtr", " 75abc", 75},
                                           RadiusCase{"mtr", "many", 0}));

TEST(Fences, RegionsAreMadeOnceUntilAskedAgain) {
    TestApp t;
    std::string doc = "<fence>true</fence>" + fenceXml("1", "1", "mtr", "10") + fenceXml("2", "2", "mtr", "10") +
                      fenceXml("3", "3", "mtr", "10");
    // Three complete fences with the switch on.
    screenParse(t, doc);
    auto& sim = platform::LocationSimulator::current();
    t.runUntilIdle();
    std::vector<std::string> ids;
    for (const auto& r : sim.monitoredRegions()) ids.push_back(r.identifier);
    // One region per fence, identified "0", "1" and "2" in document order.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2"}));
    // After making the regions, the region step stores "False", which marks them as made.
    EXPECT_EQ(t.defaults().stringForKey("geofencetocreate"), "False");

    // A second parse with the regions made changes nothing.
    t.mainScreen().locationManager()->stopMonitoringForRegion(sim.monitoredRegions()[0]);
    // With the key at "False", the parse makes no regions, so the region stopped by hand stays
    // stopped and two remain.
    t.mainScreen().loadDataFromXML();
    t.runUntilIdle();
    EXPECT_EQ(sim.monitoredRegions().size(), 2u);

    // "(null)" counts as absent, as after the router's reset.
    t.defaults().setString("(null)", "geofencetocreate");
    t.mainScreen().loadDataFromXML();
    t.runUntilIdle();
    // The count returns to three after the regions are made again.
    EXPECT_EQ(sim.monitoredRegions().size(), 3u);
    EXPECT_EQ(t.defaults().stringForKey("geofencetocreate"), "False");
}

TEST(Fences, FencesPastTheShortestListAreLeftOut) {
    TestApp t;
    // The second fence has no message and the third no radius: the message and
    // radius lists hold two entries, so only two fences are complete.
    auto without = [](std::string fence, const std::string& element) {
        // Removes the first occurrence of the given element text from one fence block.
        fence.erase(fence.find(element), element.size());
        return fence;
    };
    // Three latitudes but only two messages and two radii, so two fences are built: as many as the
    // shortest list holds.
    screenParse(t, "<fence>true</fence>" + fenceXml("1", "1", "mtr", "10") +
                       without(fenceXml("2", "2", "mtr", "10"), "<fenceMessage>Hello</fenceMessage>") +
                       without(fenceXml("3", "3", "mtr", "10"), "<fenceRadius>10</fenceRadius>"));
    auto& screen = t.mainScreen();
    EXPECT_EQ(screen.geofenceRegions().fences().size(), 2u);
    std::vector<std::string> ids;
    for (const auto& r : platform::LocationSimulator::current().monitoredRegions()) ids.push_back(r.identifier);
    // Regions are made only for the complete fences.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1"}));
}

TEST(Fences, NoFenceWhenOneListIsEmpty) {
    TestApp t;
    // No fencingData block and no fenceMessage, so the message list is empty and no fence is
    // built.
    screenParse(t,
                "<fence>true</fence><latitudeFence>1</latitudeFence><longitudeFence>1</longitudeFence>"
                "<distanceType>km</distanceType><fenceRadius>1</fenceRadius>");
    EXPECT_TRUE(t.mainScreen().geofenceRegions().fences().empty());
    EXPECT_TRUE(platform::LocationSimulator::current().monitoredRegions().empty());
    // The region step still runs at the end of the document and stores "False".
    EXPECT_EQ(t.defaults().stringForKey("geofencetocreate"), "False");
}

// An over-long fence value keeps its fence's place, so later fences keep theirs.
TEST(HostileConfiguration, OverlongFenceValueKeepsTheFenceListsInStep) {
    TestApp t;
    const std::string huge(kConfigurationValueCeiling + 10, 'm');
    // The first fence's message is over the ceiling. It is stored empty but keeps its slot, so
    // "second" stays with the second fence.
    screenParse(t, fenceXml("1", "1", "mtr", "10", huge) + fenceXml("2", "2", "mtr", "10", "second"));
    ASSERT_EQ(t.mainScreen().geofenceRegions().fences().size(), 2u);
    EXPECT_EQ(t.mainScreen().geofenceRegions().fences()[0].message, "");
    EXPECT_EQ(t.mainScreen().geofenceRegions().fences()[1].message, "second");
}

TEST(Fences, WithoutTheSwitchNoRegionIsWatched) {
    TestApp t;
    screenParse(t, "<fence>false</fence>" + fenceXml("1", "1", "mtr", "10"));
    // With the switch false, no region is watched.
    EXPECT_TRUE(platform::LocationSimulator::current().monitoredRegions().empty());
    EXPECT_FALSE(t.mainScreen().geofenceRegions().geofenceFlag());
    // With the switch false, no location manager is created at all.
    EXPECT_EQ(t.mainScreen().locationManager(), nullptr);
}

TEST(GeofenceSwitch, StartsUpdatesWithAlwaysAuthorisation) {
    TestApp t;
    screenParse(t, "<fence>true</fence>");
    auto& screen = t.mainScreen();
    EXPECT_TRUE(screen.geofenceRegions().geofenceFlag());
    auto manager = screen.locationManager();
    ASSERT_NE(manager, nullptr);
    // Updates start at once, pausing is turned off, and exactly one "always" authorisation request
    // is made.
    EXPECT_TRUE(manager->updatingLocation());
    EXPECT_FALSE(manager->pausesLocationUpdatesAutomatically);
    EXPECT_EQ(manager->authorizationRequests(), std::vector<std::string>{"always"});
    // A second parse keeps the same manager object instead of making a new one.
    screen.loadDataFromXML();
    EXPECT_EQ(screen.locationManager(), manager);
}

TEST(GeofenceSwitch, LocationServicesOffShowsTheAlertAtEachParse) {
    TestApp t;
    // Location services are reported as off before the parse.
    platform::LocationSimulator::current().setServicesEnabled(false);
    screenParse(t, "<fence>true</fence>");
    auto* alert = t.topAlert();
    ASSERT_NE(alert, nullptr);
    // The alert has the title "Error", this message and a single "OK" button.
    EXPECT_EQ(alert->title, "Error");
    EXPECT_EQ(alert->message, "Enable Location Services");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    // Updates are started even while services are off.
    EXPECT_TRUE(t.mainScreen().locationManager()->updatingLocation());
    // The alert is dismissed, yet the next parse shows it again.
    alert->tapButton(0);
    t.mainScreen().loadDataFromXML();
    ASSERT_NE(t.topAlert(), nullptr);
}

TEST(GeofenceSwitch, RegionReportedAsStartedIsNotStartedAgain) {
    TestApp t;
    screenParse(t, "<fence>true</fence>" + fenceXml("1", "1", "mtr", "10"));
    auto& sim = platform::LocationSimulator::current();
    auto region = sim.monitoredRegions().at(0);
    t.runUntilIdle();
    // A report for a region that is watched leaves it alone: no new start, so
    // no new report is queued.
    auto pending = t.env().runLoop().pendingCount();
    // A start report for a region that is already watched must not start it again. A new start
    // would queue a new report and raise the count.
    t.mainScreen().didStartMonitoringForRegion(*t.mainScreen().locationManager(), region);
    EXPECT_EQ(t.env().runLoop().pendingCount(), pending);
    EXPECT_EQ(sim.monitoredRegions().size(), 1u);
}

TEST(DictToRegion, ReadsTheFourTexts) {
    TestApp t;
    // The four values come as text. Numbers may carry the six decimals of fixed notation, and
    // "1609.344000" reads as 1609.344.
    auto region = t.mainScreen().dictToRegion(
        {{"identifier", "7"}, {"latitude", "12.500000"}, {"longitude", "-3.250000"}, {"radius", "1609.344000"}});
    EXPECT_EQ(region.identifier, "7");
    EXPECT_DOUBLE_EQ(region.center.latitude, 12.5);
    EXPECT_DOUBLE_EQ(region.center.longitude, -3.25);
    EXPECT_DOUBLE_EQ(region.radius, 1609.344);
}

}  // namespace
}  // namespace tovimar::test
