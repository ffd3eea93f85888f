// The command table: every command, read from the table itself, with the
// marker, separator and least number of fields of its row. For each command a
// URL with a full payload, a short one, an empty one, one cut by a second
// marker and one whose scheme differs in letter case; every command URL is
// refused. A new row is covered here without a line of this file; what each
// command reads of its fields is tested with its parse (tests/router/*LaunchTest.cpp)
// and its handler.

#include <set>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "router/AreaHandlers.h"
#include "router/CommandTable.h"
#include "router/Payload.h"
#include "support/CommandUrlForms.h"
#include "support/ScratchEnvironment.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using router::commandTable;
using router::findCommand;
using router::parseCommand;

using A = router::CommandArea;
using S = router::PayloadSource;

// Row numbers run from 1 to 87 in table order, so row n sits at index n-1: table[81] is row 82,
// and the "mailto" row numbered 20 sits at index 19. Each scheme must appear only once across all
// rows and hold no ASCII capital, which the letter-case tests below rely on when they raise
// letters to miss a row.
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
    // With 87 rows, 91 distinct schemes and five of them in row 82, the other 86 rows hold 86
    // schemes between them.
    EXPECT_EQ(seen.size(), 91u) << "the five messaging apps share one row";
    EXPECT_EQ(table[81].schemes.size(), 5u);
}

// Runs once for each value of everyCommand(); each value carries its scheme, a pointer to its row,
// the field count it needs and its separator.
class EachCommand : public ::testing::TestWithParam<Command> {};

TEST_P(EachCommand, IsFoundByItsExactSchemeOnly) {
    const auto& c = GetParam();
    // Compares pointers, so the lookup must return the very row the value names.
    EXPECT_EQ(findCommand(c.scheme), c.row);
    std::string upper(c.scheme);
    // Raises the first letter by the fixed distance between 'a' and 'A', so "mailto" becomes
    // "Mailto"; this works only for a scheme that starts with a lower-case letter.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    EXPECT_FALSE(findCommand(upper));
    // A trailing letter must miss too, so no row is found by a prefix of the text.
    EXPECT_FALSE(findCommand(std::string(c.scheme) + "x"));
}

TEST_P(EachCommand, CutsItsPayloadAndNeedsItsFields) {
    const auto& c = GetParam();
    ScratchEnvironment scratch;  // the mail command asks whether mail can be sent
    const auto& row = *c.row;
    // A command that needs no fields is still sent one, so the full form always has a payload:
    // needs() of 0 gives 1, and needs() of 5 gives 5.
    std::size_t full = std::max<std::size_t>(c.needs(), 1);

    auto parsed = parseCommand(row, commandUrl(c, full));
    ASSERT_TRUE(parsed) << commandUrl(c, full);
    // Field counts are checked only for commands whose payload splits into fields; for the others
    // the parse just has to succeed.
    if (hasFields(c)) {
        ASSERT_EQ(parsed->fields.size(), full);
        // Only the end of the last parsed field is compared, so the check holds however the parse
        // treats the text before it.
        EXPECT_TRUE(parsed->fields.back().ends_with(fields(c, full).back())) << parsed->fields.back();
    }
    // There are three cases. A command needing two or more fields refuses one field fewer and a
    // bare prefix. The feed command needs at most one field by count, yet refuses an empty payload
    // through its own shape rule (see the rssfeed cases at the end). Every other command accepts
    // the bare prefix.
    if (c.needs() >= 2) {
        EXPECT_FALSE(parseCommand(row, commandUrl(c, c.needs() - 1))) << "a short payload is refused";
        EXPECT_FALSE(parseCommand(row, prefix(c))) << "an empty payload is refused";
    } else if (c.scheme == "rssfeed") {
        EXPECT_FALSE(parseCommand(row, prefix(c))) << "a feed needs its address and title";
    } else {
        EXPECT_TRUE(parseCommand(row, prefix(c))) << "an empty payload is enough";
    }
    if (readsPayload(c)) {
        // Appends the row's marker again with text after it; the fields must match the uncut
        // parse, so everything from the second marker on is dropped.
        auto cut = parseCommand(row, commandUrl(c, full) + std::string(row.marker) + "TAIL");
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->fields, parsed->fields) << "a second marker ends the payload";
        // A marker that is not part of the scheme may be missing.
        if (std::string(c.scheme).append(":").find(row.marker) == std::string::npos) {
            // Fields joined with the row's separator but given no marker must not parse.
            EXPECT_FALSE(parseCommand(row, std::string(c.scheme) + ":" + join(fields(c, full), c.separator())));
        }
    }
}

// Each URL form is sent through a whole app. navigate must answer false so the page does not load
// it, and every form, even one the parse refuses, must log a line naming its command. A log line
// containing "q=0" counts as payload text that reached the log.
TEST_P(EachCommand, EveryFormOfItsUrlIsRefusedAndTheLogNamesOnlyTheCommand) {
    const auto& c = GetParam();
    TestApp t;
    std::string page = t.pageWebView().currentUrl();
    std::size_t full = std::max<std::size_t>(c.needs(), 1);
    // The forms mirror the parse test: the full form and bare prefix always, one field short when
    // two or more are needed, and the cut form when the payload is read.
    std::vector<std::string> urls = {commandUrl(c, full), prefix(c)};
    if (c.needs() >= 2) urls.push_back(commandUrl(c, c.needs() - 1));
    if (readsPayload(c)) urls.push_back(commandUrl(c, full) + std::string(c.row->marker) + "TAIL");
    // Capture stays on for the whole loop and is cleared for each URL, so each form is judged only
    // by its own lines.
    platform::Log::capture(true);
    for (const auto& url : urls) {
        platform::Log::clearCaptured();
        EXPECT_FALSE(t.navigate(url)) << url;
        auto lines = platform::Log::captured();
        bool named = false;
        for (const auto& line : lines) {
            named = named || line.find("command " + std::string(c.scheme)) != std::string::npos;
            EXPECT_EQ(line.find("q=0"), std::string::npos) << "the log shows a payload: " << line;
        }
        EXPECT_TRUE(named) << url << " did not reach its command";
        // Dismiss whatever the command showed, so the next form starts alike.
        while (auto* alert = t.topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        t.mainScreen().dismissViewController(false);
        // Runs the queued work left by the dismissals before the next form is sent.
        t.runUntilIdle();
    }
    platform::Log::capture(false);
    EXPECT_EQ(t.pageWebView().currentUrl(), page) << "the page stays where it was";
}

// Only the scheme's letters are raised, so "mailto:x" becomes "MAILTO:x" with the payload
// untouched. The URL must then log no "command " line and reach the main screen's host request
// unchanged. navigate's answer is not checked here.
TEST_P(EachCommand, ASchemeInAnotherLetterCaseTakesTheDefaultPath) {
    const auto& c = GetParam();
    TestApp t;
    std::string upper = commandUrl(c, std::max<std::size_t>(c.needs(), 1));
    for (std::size_t i = 0; i < c.scheme.size(); ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    t.navigate(upper);
    for (const auto& line : platform::Log::captured()) EXPECT_EQ(line.find("command "), std::string::npos) << line;
    platform::Log::capture(false);
    EXPECT_EQ(t.mainScreen().hostRequest().urlString, upper) << "the default path records the request";
}

// Names each instance like "20_mailto". gtest accepts only letters, digits and underscores in such
// names, so every scheme must be made of those.
std::string paramName(const ::testing::TestParamInfo<Command>& info) {
    return std::to_string(info.param.number()) + "_" + std::string(info.param.scheme);
}

INSTANTIATE_TEST_SUITE_P(AllCommands, EachCommand, ::testing::ValuesIn(everyCommand()), paramName);

// Each handler an area file offers must be offered only once, be set, name a row by its first
// scheme, share that row's area and equal what handlerOf finds. Then every row's area must have a
// file, a row has a handler exactly when it is offered, and every Device row has one.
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
            // A row with several schemes, such as row 82 with five, is offered under name() only,
            // so its other schemes never appear here.
            EXPECT_EQ(row->name(), h.command) << "a row's handler is offered under its first scheme";
            EXPECT_EQ(row->area, file.area);
            EXPECT_EQ(router::handlerOf(*row), h.handler);
        }
    }
    for (const auto& row : commandTable()) {
        EXPECT_TRUE(areasWithAFile.contains(row.area)) << router::areaName(row.area) << " has no file";
        // Compares two bools, so neither a handler without an offer nor an offer without a handler
        // passes.
        EXPECT_EQ(router::handlerOf(row) != nullptr, offered.contains(row.name())) << row.name();
        // This is an implication: rows of other areas may lack a handler, but Device rows may not.
        EXPECT_TRUE(row.area != A::Device || router::handlerOf(row)) << "every device command is built: " << row.name();
    }
}

// Each pair uses one marker for two different rows, so only the scheme before the colon can choose
// the row.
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

// Only "%20" is turned into a blank before the payload is cut. "%2C" stays escaped and the raw
// comma does not split, so field 0 runs up to the first "@$@", giving "Hello there%2C,Bye".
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

// The cases fix the shapes. youtubevideo takes 1, 3, 4 or 6 parts between "&&&&&&" but not 2 or 5.
// rssfeed needs a decodable payload with "%23%23%23" and a name after it, and ignores text after
// "&&". A seven-part directionmaps URL is refused. A six-part websitemappage URL is accepted with
// "?q=a" in its first part and refused without it. The eleven-part apointment URL is refused.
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
