// The command table: every command in its test order with its marker, its
// separator and the number of fields it needs. For each command a URL with a
// full payload, a short one, an empty one, one cut by a second marker and one
// whose scheme differs in letter case; every command URL is refused.

#include <gtest/gtest.h>

#include <set>

#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "router/CommandTable.h"
#include "router/Payload.h"
#include "support/ScratchEnvironment.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using router::commandTable;
using router::findCommand;
using router::parseCommand;

// What the pages send, command by command, in test order. A null marker means
// the command reads no payload; "*" the whole URL.
struct Expected {
    int number;
    const char* scheme;
    const char* marker;
    const char* separator;
    std::size_t needs;
};

constexpr Expected kCommands[] = {
    {1, "scheme", "eme:", "", 1},
    {2, "enableaudioautoplay", "enableaudioautoplay:", "", 1},
    {3, "callpayumoney", "callpayumoney:", "$", 12},
    {4, "authenticatepls", nullptr, "", 0},
    {5, "notificationpage", "page:", "@$@", 6},
    {6, "coupanforqr", "coupanforqr:", "", 1},
    {7, "updatecountappforlock", nullptr, "", 0},
    {8, "coupan", "coupan:", "", 1},
    {9, "setnotificationbadgejs", nullptr, "", 0},
    {10, "openvideoplayer", "@@@", "%23%23%23", 3},
    {11, "refreshandnot", "not:", "@$@", 10},
    {12, "zopim", "pim:", "&&", 2},
    {13, "rssfeed", "rssfeed:", "&&", 1},
    {14, "youtubevideo", "video:", "&&&&&&", 1},
    {15, "videorecoder", "recoder:", "", 1},
    {16, "coloringbooksu", "booksu", "", 1},
    {17, "dirtell", "dirtell:", ",", 1},
    {18, "tell", "tell:", "", 1},
    {19, "mail", "mailto:", "", 1},
    {20, "mailto", "mailto:", "", 1},
    {21, "mailwithrecipientsubjectbodyccbcc", "mailwithrecipientsubjectbodyccbcc:", ",", 5},
    {22, "pdf", nullptr, "", 0},
    {23, "readerpdf", "erpdf:", "?", 1},
    {24, "contactaddd", "taddd:", "@@@$$$", 4},
    {25, "admobinterstitial", nullptr, "", 0},
    {26, "beaconcheck", "check:", "$,$", 1},
    {27, "performupdate", nullptr, "", 0},
    {28, "removegeofenceuserdefaults", nullptr, "", 0},
    {29, "setdevicetoken", nullptr, "", 0},
    {30, "paypal", nullptr, "", 0},
    {31, "ecompaypal", "mpaypal:", "", 1},
    {32, "foodpaypal", "dpaypal:", "", 1},
    {33, "newsstandpaypal", "dpaypal:", "&&", 2},
    {34, "devicetoken", nullptr, "", 0},
    {35, "record", nullptr, "", 0},
    {36, "showlogoutbutton", nullptr, "", 0},
    {37, "hidelogoutbutton", nullptr, "", 0},
    {38, "interstitialvideo", nullptr, "", 0},
    {39, "removewebsite", nullptr, "", 0},
    {40, "removesplashscreen", nullptr, "", 0},
    {41, "facebooklogout", nullptr, "", 0},
    {42, "facebooklogin", nullptr, "", 0},
    {43, "social", nullptr, "", 0},
    {44, "maplocation", "cation:", ",", 3},
    {45, "maplocationdirmultiplemaps", "iondirmultiplemaps:", "$,$", 5},
    {46, "maplocationdir", "cationdir:", "$,$", 5},
    {47, "directionlocation", "cation:", ",", 3},
    {48, "directionmapsthirdparty", "thirdparty:", "&&", 7},
    {49, "directionmaps", "maps:", "&&", 7},
    {50, "multiplemaplocationdir", "cationdir:", "$,$", 5},
    {51, "musicplayer", "player:", "$", 5},
    {52, "exitmusicplayer", nullptr, "", 0},
    {53, "inappnewstand", "appnewstand:", "@$$@", 2},
    {54, "setbottomlayout", nullptr, "", 0},
    {55, "websites", "sites:", "", 1},
    {56, "codepage", "epage:", "", 1},
    {57, "websitemappage", "page:", "&&", 6},
    {58, "iad", "ad:", "", 1},
    {59, "camera", nullptr, "", 0},
    {60, "scanner", nullptr, "", 0},
    {61, "hidestatusbar", nullptr, "", 0},
    {62, "apointment", "*", "<param>", 11},
    {63, "callstripe", "callstripe:", "$", 20},
    {64, "epubreaderotheurl", "epubreaderotheurl:", "$$$@@@", 3},
    {65, "pedometer", nullptr, "", 0},
    {66, "imageeditor", "imageeditor:", "@$@", 2},
    {67, "torch", nullptr, "", 0},
    {68, "torchstatus", nullptr, "", 0},
    {69, "directoryaddupdatelisting", "directoryaddupdatelisting:", "$$$$$", 32},
    {70, "dirctoryform", "dirctoryform:", "$$$$$", 19},
    {71, "sharedirectory", "sharedirectory:", "$,$", 5},
    {72, "savesetting", "savesetting:", "$,$", 5},
    {73, "requestservice", "requestservice:", "$$@@$$", 14},
    {74, "formbuilder", "formbuilder:", "$$@@$$", 11},
    {75, "uploadmultiplefilesappointment", "uploadmultiplefilesappointment:", "$$@@$$", 19},
    {76, "uploadsignup", "uploadsignup:", "$$@@$$", 11},
    {77, "facebookfeed", "bookfeed:", "", 1},
    {78, "epubreaderrrr", "epubreaderrrr:", "", 1},
    {79, "epubreaderrrrnewstand", "epubreaderrrrnewstand:", "$@$@++", 2},
    {80, "epubreaderrrrnewstandopen", "epubreaderrrrnewstandopen:", "", 1},
    {81, "deeplinking", "deeplinking:", "$&&&", 2},
    {82, "whatsapp", "*", "", 1},
    {82, "skype", "*", "", 1},
    {82, "snapchat", "*", "", 1},
    {82, "linechat", "*", "", 1},
    {82, "wechat", "*", "", 1},
    {83, "epubreader", "reader:", ":page_number:", 1},
    {84, "bookmarkreader", "reader:", ":page_number:", 2},
    {85, "epubdatabase", nullptr, "", 0},
    {86, "databasedeletebookmark", "deletebookmark", "@$@$", 1},
    {87, "authenticatewebsites", "sites:", "", 1},
};

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

bool wholeUrl(const Expected& e) { return e.marker && std::string(e.marker) == "*"; }
bool readsPayload(const Expected& e) { return e.marker && !wholeUrl(e); }

// The URL up to where the payload starts: the scheme, and the marker when the
// scheme does not carry it.
std::string prefix(const Expected& e) {
    std::string p = std::string(e.scheme) + ":";
    if (readsPayload(e) && p.find(e.marker) == std::string::npos) p += e.marker;
    return p;
}

// `n` fields that satisfy every command's own shape rules.
std::vector<std::string> fields(const Expected& e, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("q=" + std::to_string(i));
    if (std::string(e.scheme) == "rssfeed" && n > 0) out[0] = "http%3A%2F%2Ffeed.test%23%23%23Title";
    return out;
}

std::string commandUrl(const Expected& e, std::size_t n) {
    if (std::string(e.scheme) == "apointment") return "apointment:" + join(fields(e, n), "%3Cparam%3E");
    if (wholeUrl(e)) return std::string(e.scheme) + "://send?text=q%3D1";
    return prefix(e) + join(fields(e, n), e.separator);
}

TEST(CommandTable, HoldsEightySevenRowsInTestOrderWithDistinctLowerCaseSchemes) {
    auto table = commandTable();
    ASSERT_EQ(table.size(), 87u);
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].number, static_cast<int>(i) + 1);
        for (auto s : table[i].schemes) {
            EXPECT_TRUE(seen.insert(s).second) << s << " is in two rows";
            for (char c : s) EXPECT_FALSE(c >= 'A' && c <= 'Z') << s;
        }
    }
    EXPECT_EQ(seen.size(), std::size(kCommands));
    EXPECT_EQ(table[81].schemes.size(), 5u);
}

class Command : public ::testing::TestWithParam<Expected> {};

TEST_P(Command, IsFoundByItsExactSchemeOnly) {
    const auto& e = GetParam();
    const auto* row = findCommand(e.scheme);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number, e.number);
    std::string upper = e.scheme;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    EXPECT_FALSE(findCommand(upper));
    EXPECT_FALSE(findCommand(std::string(e.scheme) + "x"));
}

TEST_P(Command, CutsItsPayloadAndNeedsItsFields) {
    const auto& e = GetParam();
    ScratchEnvironment scratch;  // the mail command asks whether mail can be sent
    const auto& row = *findCommand(e.scheme);
    std::size_t full = std::max<std::size_t>(e.needs, 1);

    auto parsed = parseCommand(row, commandUrl(e, full));
    ASSERT_TRUE(parsed) << commandUrl(e, full);
    if (e.marker && *e.separator) {
        ASSERT_EQ(parsed->fields.size(), full);
        EXPECT_TRUE(parsed->fields.back().ends_with(fields(e, full).back())) << parsed->fields.back();
    }
    if (e.needs >= 2) {
        EXPECT_FALSE(parseCommand(row, commandUrl(e, e.needs - 1))) << "a short payload is refused";
        EXPECT_FALSE(parseCommand(row, prefix(e))) << "an empty payload is refused";
    } else if (std::string(e.scheme) == "rssfeed") {
        EXPECT_FALSE(parseCommand(row, prefix(e))) << "a feed needs its address and title";
    } else {
        EXPECT_TRUE(parseCommand(row, prefix(e))) << "an empty payload is enough";
    }
    if (readsPayload(e)) {
        auto cut = parseCommand(row, commandUrl(e, full) + e.marker + "TAIL");
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->fields, parsed->fields) << "a second marker ends the payload";
        // A marker that is not part of the scheme may be missing.
        if (std::string(e.scheme).append(":").find(e.marker) == std::string::npos) {
            EXPECT_FALSE(parseCommand(row, std::string(e.scheme) + ":" + join(fields(e, full), e.separator)));
        }
    }
}

TEST_P(Command, EveryFormOfItsUrlIsRefusedAndTheLogNamesOnlyTheCommand) {
    const auto& e = GetParam();
    TestApp t;
    std::string page = t.pageWebView().currentUrl();
    std::size_t full = std::max<std::size_t>(e.needs, 1);
    std::vector<std::string> urls = {commandUrl(e, full), prefix(e)};
    if (e.needs >= 2) urls.push_back(commandUrl(e, e.needs - 1));
    if (readsPayload(e)) urls.push_back(commandUrl(e, full) + e.marker + "TAIL");
    platform::Log::capture(true);
    for (const auto& url : urls) {
        platform::Log::clearCaptured();
        EXPECT_FALSE(t.navigate(url)) << url;
        auto lines = platform::Log::captured();
        bool named = false;
        for (const auto& line : lines) {
            named = named || line.find(std::string("command ") + e.scheme) != std::string::npos;
            EXPECT_EQ(line.find("q=0"), std::string::npos) << "the log shows a payload: " << line;
        }
        EXPECT_TRUE(named) << url << " did not reach its command";
        // Dismiss whatever the command showed, so the next form starts alike.
        while (auto* alert = t.topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        t.mainScreen().dismissViewController(false);
        t.runUntilIdle();
    }
    platform::Log::capture(false);
    EXPECT_EQ(t.pageWebView().currentUrl(), page) << "the page stays where it was";
}

TEST_P(Command, ASchemeInAnotherLetterCaseTakesTheDefaultPath) {
    const auto& e = GetParam();
    TestApp t;
    std::string upper = commandUrl(e, std::max<std::size_t>(e.needs, 1));
    for (std::size_t i = 0; i < std::string(e.scheme).size(); ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    t.navigate(upper);
    for (const auto& line : platform::Log::captured()) EXPECT_EQ(line.find("command "), std::string::npos) << line;
    platform::Log::capture(false);
    EXPECT_EQ(t.mainScreen().hostRequest.urlString, upper) << "the default path records the request";
}

std::string paramName(const ::testing::TestParamInfo<Expected>& info) {
    return std::to_string(info.param.number) + "_" + info.param.scheme;
}

INSTANTIATE_TEST_SUITE_P(AllCommands, Command, ::testing::ValuesIn(kCommands), paramName);

TEST(CommandTable, CommandsThatShareAMarkerAreToldApartByTheirSchemes) {
    for (auto [a, b] : {std::pair{"mail", "mailto"}, {"maplocation", "directionlocation"},
                        {"maplocationdir", "multiplemaplocationdir"}, {"foodpaypal", "newsstandpaypal"},
                        {"epubreader", "bookmarkreader"}, {"websites", "authenticatewebsites"},
                        {"notificationpage", "websitemappage"}}) {
        EXPECT_NE(findCommand(a)->number, findCommand(b)->number) << a << " " << b;
        EXPECT_EQ(findCommand(a)->marker, findCommand(b)->marker) << a << " " << b;
    }
    EXPECT_EQ(findCommand("mailto")->number, 20);
}

TEST(CommandTable, InboxPayloadsAreCutAfterEveryEscapedBlankOfTheUrlBecameABlank) {
    auto parsed = parseCommand(*findCommand("notificationpage"),
                               "notificationpage:Hello%20there%2C,Bye@$@d1@$@i@$@w@$@p@$@n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->fields.at(0), "Hello there%2C,Bye");
}

struct ShapeCase {
    const char* url;
    bool accepted;
};

class ShapeRule : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeRule, CommandsWithAShapeBeyondTheirFieldCountCheckIt) {
    const auto& c = GetParam();
    std::string url = c.url;
    const auto* row = findCommand(url.substr(0, url.find(':')));
    ASSERT_TRUE(row);
    EXPECT_EQ(parseCommand(*row, url).has_value(), c.accepted) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ShapeRule,
    ::testing::Values(ShapeCase{"youtubevideo:id", true}, ShapeCase{"youtubevideo:id&&&&&&NO", false},
                      ShapeCase{"youtubevideo:a&&&&&&b&&&&&&c", true},
                      ShapeCase{"youtubevideo:a&&&&&&b&&&&&&c&&&&&&d", true},
                      ShapeCase{"youtubevideo:a&&&&&&b&&&&&&c&&&&&&d&&&&&&e", false},
                      ShapeCase{"youtubevideo:a&&&&&&b&&&&&&c&&&&&&d&&&&&&e&&&&&&f", true},
                      ShapeCase{"rssfeed:http%3A%2F%2Ff.test%23%23%23Name&&ignored", true},
                      ShapeCase{"rssfeed:http%3A%2F%2Ff.test", false},
                      ShapeCase{"rssfeed:%FF%23%23%23Name", false},
                      ShapeCase{"directionmaps:x&&1&&2&&3&&4&&5&&app", false},
                      ShapeCase{"websitemappage:http://m.test/?q=a&&1&&2&&3&&4&&5", true},
                      ShapeCase{"websitemappage:http://m.test/&&1&&2&&3&&4&&5", false},
                      ShapeCase{"apointment:a%3Cparam%3Eb%3Cparam%3Ec%3Cparam%3Ed%3Cparam%3Ee%3Cparam%3Ef%3Cparam%3Eg"
                                "%3Cparam%3Eh%3Cparam%3Ei%3Cparam%3Ej%3Cparam%3E%C3%A9",
                                false}));

}  // namespace
}  // namespace tovimar::test
