// The command table: every command in its test order with its marker, its
// separator and the number of fields it needs. For each command a URL with a
// full payload, a short one, an empty one, one cut by a second marker and one
// whose scheme differs in letter case; every command URL is refused.

#include <set>

#include <gtest/gtest.h>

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

using A = router::CommandArea;

// What the pages send, command by command, in test order, and the area whose
// file handles it. A null marker means the command reads no payload; "*" the
// whole URL.
struct Expected {
    int number;
    const char* scheme;
    const char* marker;
    const char* separator;
    std::size_t needs;
    router::CommandArea area;
};

constexpr Expected kCommands[] = {
    {1, "scheme", "eme:", "", 1, A::Device},
    {2, "enableaudioautoplay", "enableaudioautoplay:", "", 1, A::Device},
    {3, "callpayumoney", "callpayumoney:", "$", 12, A::Payments},
    {4, "authenticatepls", nullptr, "", 0, A::Website},
    {5, "notificationpage", "page:", "@$@", 6, A::Notifications},
    {6, "coupanforqr", "coupanforqr:", "", 1, A::Device},
    {7, "updatecountappforlock", nullptr, "", 0, A::Device},
    {8, "coupan", "coupan:", "", 1, A::Device},
    {9, "setnotificationbadgejs", nullptr, "", 0, A::Notifications},
    {10, "openvideoplayer", "@@@", "%23%23%23", 3, A::Screens},
    {11, "refreshandnot", "not:", "@$@", 10, A::Notifications},
    {12, "zopim", "pim:", "&&", 2, A::Screens},
    {13, "rssfeed", "rssfeed:", "&&", 1, A::Screens},
    {14, "youtubevideo", "video:", "&&&&&&", 1, A::Screens},
    {15, "videorecoder", "recoder:", "", 1, A::Screens},
    {16, "coloringbooksu", "booksu", "", 1, A::Sharing},
    {17, "dirtell", "dirtell:", ",", 1, A::Device},
    {18, "tell", "tell:", "", 1, A::Device},
    {19, "mail", "mailto:", "", 1, A::Device},
    {20, "mailto", "mailto:", "", 1, A::Device},
    {21, "mailwithrecipientsubjectbodyccbcc", "mailwithrecipientsubjectbodyccbcc:", ",", 5, A::Device},
    {22, "pdf", nullptr, "", 0, A::Reading},
    {23, "readerpdf", "erpdf:", "?", 1, A::Reading},
    {24, "contactaddd", "taddd:", "@@@$$$", 4, A::Device},
    {25, "admobinterstitial", nullptr, "", 0, A::Ads},
    {26, "beaconcheck", "check:", "$,$", 1, A::Notifications},
    {27, "performupdate", nullptr, "", 0, A::Device},
    {28, "removegeofenceuserdefaults", nullptr, "", 0, A::Notifications},
    {29, "setdevicetoken", nullptr, "", 0, A::Notifications},
    {30, "paypal", nullptr, "", 0, A::Notifications},
    {31, "ecompaypal", "mpaypal:", "", 1, A::Payments},
    {32, "foodpaypal", "dpaypal:", "", 1, A::Payments},
    {33, "newsstandpaypal", "dpaypal:", "&&", 2, A::Payments},
    {34, "devicetoken", nullptr, "", 0, A::Notifications},
    {35, "record", nullptr, "", 0, A::Screens},
    {36, "showlogoutbutton", nullptr, "", 0, A::Device},
    {37, "hidelogoutbutton", nullptr, "", 0, A::Device},
    {38, "interstitialvideo", nullptr, "", 0, A::Ads},
    {39, "removewebsite", nullptr, "", 0, A::Website},
    {40, "removesplashscreen", nullptr, "", 0, A::Device},
    {41, "facebooklogout", nullptr, "", 0, A::Sharing},
    {42, "facebooklogin", nullptr, "", 0, A::Sharing},
    {43, "social", nullptr, "", 0, A::Sharing},
    {44, "maplocation", "cation:", ",", 3, A::Maps},
    {45, "maplocationdirmultiplemaps", "iondirmultiplemaps:", "$,$", 5, A::Maps},
    {46, "maplocationdir", "cationdir:", "$,$", 5, A::Maps},
    {47, "directionlocation", "cation:", ",", 3, A::Maps},
    {48, "directionmapsthirdparty", "thirdparty:", "&&", 7, A::Maps},
    {49, "directionmaps", "maps:", "&&", 7, A::Maps},
    {50, "multiplemaplocationdir", "cationdir:", "$,$", 5, A::Maps},
    {51, "musicplayer", "player:", "$", 5, A::Screens},
    {52, "exitmusicplayer", nullptr, "", 0, A::Screens},
    {53, "inappnewstand", "appnewstand:", "@$$@", 2, A::Reading},
    {54, "setbottomlayout", nullptr, "", 0, A::Device},
    {55, "websites", "sites:", "", 1, A::Website},
    {56, "codepage", "epage:", "", 1, A::Website},
    {57, "websitemappage", "page:", "&&", 6, A::Website},
    {58, "iad", "ad:", "", 1, A::Ads},
    {59, "camera", nullptr, "", 0, A::Screens},
    {60, "scanner", nullptr, "", 0, A::Device},
    {61, "hidestatusbar", nullptr, "", 0, A::Device},
    {62, "apointment", "*", "<param>", 11, A::Appointments},
    {63, "callstripe", "callstripe:", "$", 20, A::Payments},
    {64, "epubreaderotheurl", "epubreaderotheurl:", "$$$@@@", 3, A::Reading},
    {65, "pedometer", nullptr, "", 0, A::Maps},
    {66, "imageeditor", "imageeditor:", "@$@", 2, A::Screens},
    {67, "torch", nullptr, "", 0, A::Device},
    {68, "torchstatus", nullptr, "", 0, A::Device},
    {69, "directoryaddupdatelisting", "directoryaddupdatelisting:", "$$$$$", 32, A::Directory},
    {70, "dirctoryform", "dirctoryform:", "$$$$$", 19, A::Directory},
    {71, "sharedirectory", "sharedirectory:", "$,$", 5, A::Directory},
    {72, "savesetting", "savesetting:", "$,$", 5, A::Directory},
    {73, "requestservice", "requestservice:", "$$@@$$", 14, A::Directory},
    {74, "formbuilder", "formbuilder:", "$$@@$$", 11, A::Directory},
    {75, "uploadmultiplefilesappointment", "uploadmultiplefilesappointment:", "$$@@$$", 19, A::Appointments},
    {76, "uploadsignup", "uploadsignup:", "$$@@$$", 11, A::Appointments},
    {77, "facebookfeed", "bookfeed:", "", 1, A::Screens},
    {78, "epubreaderrrr", "epubreaderrrr:", "", 1, A::Reading},
    {79, "epubreaderrrrnewstand", "epubreaderrrrnewstand:", "$@$@++", 2, A::Reading},
    {80, "epubreaderrrrnewstandopen", "epubreaderrrrnewstandopen:", "", 1, A::Reading},
    {81, "deeplinking", "deeplinking:", "$&&&", 2, A::Device},
    {82, "whatsapp", "*", "", 1, A::Device},
    {82, "skype", "*", "", 1, A::Device},
    {82, "snapchat", "*", "", 1, A::Device},
    {82, "linechat", "*", "", 1, A::Device},
    {82, "wechat", "*", "", 1, A::Device},
    {83, "epubreader", "reader:", ":page_number:", 1, A::Reading},
    {84, "bookmarkreader", "reader:", ":page_number:", 2, A::Reading},
    {85, "epubdatabase", nullptr, "", 0, A::Reading},
    {86, "databasedeletebookmark", "deletebookmark", "@$@$", 1, A::Reading},
    {87, "authenticatewebsites", "sites:", "", 1, A::Website},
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
    EXPECT_EQ(row->area, e.area) << router::areaName(row->area);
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
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, upper) << "the default path records the request";
}

std::string paramName(const ::testing::TestParamInfo<Expected>& info) {
    return std::to_string(info.param.number) + "_" + info.param.scheme;
}

INSTANTIATE_TEST_SUITE_P(AllCommands, Command, ::testing::ValuesIn(kCommands), paramName);

TEST(CommandTable, EachRowTakesItsHandlerFromTheFileOfItsArea) {
    std::set<std::string_view> offered;
    std::set<router::CommandArea> areasWithAFile;
    for (const auto& file : router::areaHandlers()) {
        areasWithAFile.insert(file.area);
        for (const auto& h : file.handlers) {
            SCOPED_TRACE(std::string(file.file) + " offers " + std::string(h.command));
            EXPECT_TRUE(offered.insert(h.command).second) << "offered twice";
            EXPECT_TRUE(h.handler);
            const auto* row = findCommand(h.command);
            ASSERT_TRUE(row) << "no such command";
            EXPECT_EQ(row->name(), h.command) << "a row's handler is offered under its first scheme";
            EXPECT_EQ(row->area, file.area);
            EXPECT_EQ(row->handler, h.handler);
        }
    }
    for (const auto& row : commandTable()) {
        EXPECT_TRUE(areasWithAFile.contains(row.area)) << router::areaName(row.area) << " has no file";
        EXPECT_EQ(row.handler != nullptr, offered.contains(row.name())) << row.name();
        EXPECT_TRUE(row.area != A::Device || row.handler) << "every device command is built: " << row.name();
    }
}

TEST(CommandTable, CommandsThatShareAMarkerAreToldApartByTheirSchemes) {
    for (auto [a, b] : {std::pair{"mail", "mailto"},
                        {"maplocation", "directionlocation"},
                        {"maplocationdir", "multiplemaplocationdir"},
                        {"foodpaypal", "newsstandpaypal"},
                        {"epubreader", "bookmarkreader"},
                        {"websites", "authenticatewebsites"},
                        {"notificationpage", "websitemappage"}}) {
        EXPECT_NE(findCommand(a)->number, findCommand(b)->number) << a << " " << b;
        EXPECT_EQ(findCommand(a)->marker, findCommand(b)->marker) << a << " " << b;
    }
    EXPECT_EQ(findCommand("mailto")->number, 20);
}

TEST(CommandTable, InboxPayloadsAreCutAfterEveryEscapedBlankOfTheUrlBecameABlank) {
    auto parsed =
        parseCommand(*findCommand("notificationpage"), "notificationpage:Hello%20there%2C,Bye@$@d1@$@i@$@w@$@p@$@n");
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
                      ShapeCase{"rssfeed:http%3A%2F%2Ff.test", false}, ShapeCase{"rssfeed:%FF%23%23%23Name", false},
                      ShapeCase{"directionmaps:x&&1&&2&&3&&4&&5&&app", false},
                      ShapeCase{"websitemappage:http://m.test/?q=a&&1&&2&&3&&4&&5", true},
                      ShapeCase{"websitemappage:http://m.test/&&1&&2&&3&&4&&5", false},
                      ShapeCase{"apointment:a%3Cparam%3Eb%3Cparam%3Ec%3Cparam%3Ed%3Cparam%3Ee%3Cparam%3Ef%3Cparam%3Eg"
                                "%3Cparam%3Eh%3Cparam%3Ei%3Cparam%3Ej%3Cparam%3E%C3%A9",
                                false}));

}  // namespace
}  // namespace tovimar::test
