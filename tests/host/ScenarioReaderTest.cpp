// The scenario reader: how a line's words are cut, quoted texts with blanks at
// their ends, and the commands that take them; `help` lists every command and
// the quoting rule.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenScenario.h"
#include "host/Host.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

using host::Arguments;

struct WordsCase {
    const char* line;
    std::optional<std::vector<std::string>> words;  // none: the line is refused
    const char* text;                               // all words as one text
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << "[" << c.line << "]"; }

class ScenarioWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(ScenarioWords, AreCutAtBlanksAndQuotedTextsKeepTheirs) {
    const auto& c = GetParam();
    std::string error;
    auto args = Arguments::parse(c.line, &error);
    if (!c.words) {
        EXPECT_FALSE(args);
        EXPECT_EQ(error, "a quoted text has no closing quote");
        return;
    }
    ASSERT_TRUE(args) << error;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args->size(); ++i) words.push_back((*args)[i]);
    EXPECT_EQ(words, *c.words);
    EXPECT_EQ(args->text(), c.text);
}

using W = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Lines, ScenarioWords,
    ::testing::Values(
        WordsCase{"", W{}, ""}, WordsCase{"   ", W{}, ""}, WordsCase{"on", W{"on"}, "on"},
        // Several words are one text as written, blanks between them included.
        WordsCase{"  Choose  existing\tphoto ", W{"Choose", "existing", "photo"}, "Choose  existing\tphoto"},
        // A quoted text keeps its blanks, at its ends too, and loses its quotes.
        WordsCase{"\"Remind me later \"", W{"Remind me later "}, "Remind me later "},
        WordsCase{"alert \"Remind me later \"", W{"alert", "Remind me later "}, "alert \"Remind me later \""},
        WordsCase{"\"\"", W{""}, ""}, WordsCase{"\" a\" \"b \"", W{" a", "b "}, "\" a\" \"b \""},
        // Inside quotes a backslash escapes a quote or a backslash, and nothing else.
        WordsCase{"\"say \\\"hi\\\"\"", W{"say \"hi\""}, "say \"hi\""}, WordsCase{"\"a\\\\b\"", W{"a\\b"}, "a\\b"},
        WordsCase{"\"C:\\dir\\n\"", W{"C:\\dir\\n"}, "C:\\dir\\n"},
        // A quote that does not start a word, or a closing quote that does not
        // end one, is an ordinary character: JSON passes unchanged.
        WordsCase{"{\"aps\":{\"alert\":\"Hi\"}}", W{"{\"aps\":{\"alert\":\"Hi\"}}"}, "{\"aps\":{\"alert\":\"Hi\"}}"},
        WordsCase{"[\"a\", \"b c\"]", W{"[\"a\",", "\"b", "c\"]"}, "[\"a\", \"b c\"]"},
        WordsCase{"\"abc\"def", W{"\"abc\"def"}, "\"abc\"def"}, WordsCase{"it's", W{"it's"}, "it's"},
        // A quote that starts a word and is never closed refuses the line.
        WordsCase{"alert \"Remind me later ", std::nullopt, ""},
        WordsCase{"\"escaped at the end\\\"", std::nullopt, ""}, WordsCase{"\"", std::nullopt, ""}));

TEST(ScenarioWords, ATextOfSomeWordsAndPastTheEnd) {
    auto args = Arguments::parse("x  => \"a b\" c");
    ASSERT_TRUE(args);
    EXPECT_EQ(args->text(0, 1), "x");
    EXPECT_EQ(args->text(2), "\"a b\" c");
    EXPECT_EQ(args->text(2, 3), "a b");
    EXPECT_EQ(args->text(4), "");
    EXPECT_EQ(args->text(3, 2), "");
    EXPECT_EQ((*args)[9], "");
}

HostRun runScenario(const std::string& script) {
    TempDir dir("tovimar-scenario-reader");
    return runHostScenario(sampleBundle(), dir.path() / "home", script);
}

TEST(ScenarioQuoting, TapsAButtonWhoseTitleEndsInABlank) {
    HostRun quoted = runScenario("navigate performupdate:\ntap alert \"Remind me later \"\nshow\nquit\n");
    EXPECT_EQ(quoted.exitCode, 0) << quoted.err;
    EXPECT_TRUE(contains(quoted.out, "> show")) << quoted.out;
    EXPECT_FALSE(contains(quoted.out.substr(quoted.out.find("> show")), "You have updates available"))
        << "the alert is gone:\n"
        << quoted.out;

    // Unquoted, the line's last blank is lost and no button has that title.
    HostRun plain = runScenario("navigate performupdate:\ntap alert Remind me later \nshow\n");
    EXPECT_NE(plain.exitCode, 0);
    EXPECT_TRUE(contains(plain.err, "line 2: no alert button 'Remind me later'")) << plain.err;
    EXPECT_FALSE(contains(plain.out, "> show"));
}

// A scenario with every registered command and no app (HostScenario): lines
// whose words a command refuses fail before the command touches the app.
TEST(ScenarioLines, WordsACommandRefusesFailTheLineWithItsUsage) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {{"answer document.title", "answer needs 'SCRIPT => VALUE'"},
                 {"answer => x", "answer needs 'SCRIPT => VALUE'"},
                 {"answer document.title =>", "answer needs 'SCRIPT => VALUE'"},
                 {"answer a=>b", "answer needs 'SCRIPT => VALUE'"},
                 // Numbers are whole words and never NaN.
                 {"wait nan", "wait needs a number of seconds"},
                 {"wait -1", "wait needs a number of seconds"},
                 {"wait 1s", "wait needs a number of seconds"},
                 {"wait", "wait needs a number of seconds"},
                 // Finite, and no more than a day: the line names the limit.
                 {"wait inf", "wait needs a number of seconds from 0 to 86400 (a day)"},
                 {"wait -inf", "wait needs a number of seconds from 0 to 86400 (a day)"},
                 {"wait 1e17", "wait needs a number of seconds from 0 to 86400 (a day)"},
                 {"wait 1e400", "wait needs a number of seconds from 0 to 86400 (a day)"},
                 {"wait 86400.5", "wait needs a number of seconds from 0 to 86400 (a day)"},
                 {"location nan 0", "location needs a latitude and a longitude"},
                 {"location 10 200", "location needs a latitude and a longitude"},
                 {"location 10", "location needs a latitude and a longitude"},
                 {"offline \"on \"", "offline needs on or off"},
                 {"open", "open needs a URL"},
                 {"open   ", "open needs a URL"},
                 // The lock screen's buttons are 100 to 109, and nothing else.
                 {"remote", "remote needs a button's subtype from 100 to 109"},
                 {"remote 99", "remote needs a button's subtype from 100 to 109"},
                 {"remote 110", "remote needs a button's subtype from 100 to 109"},
                 {"remote play", "remote needs a button's subtype from 100 to 109"},
                 {"remote 4294967396", "remote needs a button's subtype from 100 to 109"},
                 {"remote 100 101", "remote needs a button's subtype from 100 to 109"},
                 // A key serve does not know is refused with those it knows.
                 {"serve graph.ur", "serve knows no key 'graph.ur' (known: builder.serviceHost, "},
                 {"serve builder.domain", "serve knows no key 'builder.domain'"},
                 {"unreachable youtube.ur", "unreachable knows no key 'youtube.ur' (known: builder.serviceHost, "},
                 {"unreachable", "unreachable needs a settings key"},
                 {"unreachable feeds.sample feed.xml", "unreachable needs a settings key"},
                 {"fly away", "unknown command 'fly'"}};
    for (const auto& c : cases) {
        HostScenario s;
        EXPECT_FALSE(s.scenario.runLine(c.line)) << c.line;
        EXPECT_TRUE(contains(s.err.str(), c.error)) << c.line << ": " << s.err.str();
    }
}

TEST(ScenarioHelp, StatesTheLimitOfEveryWait) {
    HostScenario s;
    ASSERT_TRUE(s.scenario.runLine("help"));
    for (const char* limit : {"wait SECONDS              let time pass (at most 86400, a day)",
                              "timers due meanwhile run at once, for at most host.settleSeconds of real time",
                              "within web.scriptTimeoutSeconds (10 s)", "at most host.settleSeconds of real time",
                              "host.settleSeconds = 30 (0.2 to 86400 s)",
                              "(TOVIMAR_HOST_SETTLESECONDS=5) or Library/settings.json in the home"})
        EXPECT_TRUE(contains(s.out.str(), limit)) << limit;
}

TEST(ScenarioLines, ControlBytesOfALineReachTheTerminalEscaped) {
    HostScenario s;
    EXPECT_FALSE(s.scenario.runLine("fl\ay\x1b[2J away"));
    EXPECT_EQ(s.err.str(), "tovimar: line 1: unknown command 'fl\\x07y\\x1B[2J' (try 'help')\n");
    // The echo too, as every line of the transcript.
    EXPECT_FALSE(s.scenario.runLine("wait \x1b]0;title\x07"));
    EXPECT_EQ(s.out.str(), "> wait \\x1B]0;title\\x07\n");
}

TEST(ScenarioLines, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    HostScenario s;
    std::istringstream in("\xEF\xBB\xBFhelp\n\xEF\xBB\xBFhelp\n");
    EXPECT_EQ(s.scenario.run(in), 1);
    EXPECT_TRUE(contains(s.out.str(), "> help\n")) << s.out.str();
    // Only before the first line: on the second it is part of the command's name.
    EXPECT_TRUE(contains(s.err.str(), "line 2: unknown command '\xEF\xBB\xBFhelp'")) << s.err.str();
}

// A stream of one character without end, as /dev/zero is.
class EndlessStream : public std::streambuf {
public:
    explicit EndlessStream(char c) { buffer_.assign(4096, c); }

protected:
    int_type underflow() override {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        return traits_type::to_int_type(buffer_.front());
    }

private:
    std::string buffer_;
};

// A line longer than the limit is refused with its number, and the reader
// holds no more of it than the limit: a line without end ends the run too.
TEST(ScenarioLines, ALineLongerThanTheLimitIsRefusedWithItsNumber) {
    const std::string refused =
        "the line is longer than 1048576 bytes (a scenario line ends with a line break); the scenario stops here\n";
    {
        HostScenario s;
        std::istringstream in("# a comment\n\n" + std::string(host::kLongestScenarioLine + 1, 'x') + "\nhelp\n");
        EXPECT_EQ(s.scenario.run(in), 1);
        EXPECT_EQ(s.err.str(), "tovimar: line 3: " + refused);
        EXPECT_EQ(s.out.str(), "") << "nothing after it runs";
    }
    {
        HostScenario s;
        EndlessStream endless('\0');
        std::istream in(&endless);
        EXPECT_EQ(s.scenario.run(in), 1);
        EXPECT_EQ(s.err.str(), "tovimar: line 1: " + refused);
    }
    {
        // A line of the limit is read whole; the error quotes its first 100 characters.
        HostScenario s;
        std::istringstream in(std::string(host::kLongestScenarioLine, 'y'));
        EXPECT_EQ(s.scenario.run(in), 1);
        EXPECT_EQ(s.err.str(), "tovimar: line 1: unknown command '" + std::string(100, 'y') + "...' (try 'help')\n");
    }
}

TEST(ScenarioLines, AScriptWithoutLineBreaksIsRefusedWithoutBeingReadWhole) {
    HostRun r =
        runHostCommand(sampleRunArgs(TempDir("tovimar-scenario-reader").path() / "home") + " --script /dev/zero", "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "tovimar: line 1: the line is longer than 1048576 bytes")) << r.err;
}

// What an error shows of the scenario's text: its first 100 characters, no
// character cut in two.
TEST(ScenarioLines, AnErrorShowsTheFirstHundredCharactersOfTheTextItRefuses) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    struct Case {
        std::string text, shown;
    } cases[] = {{"", ""},
                 {std::string(100, 'a'), std::string(100, 'a')},
                 {std::string(101, 'a'), std::string(100, 'a') + "..."},
                 {std::string(99, 'a') + e, std::string(99, 'a') + e},
                 {std::string(99, 'a') + e + "b", std::string(99, 'a') + e + "..."},
                 {std::string(99, 'a') + e + e, std::string(99, 'a') + e + "..."}};
    for (const auto& c : cases) EXPECT_EQ(host::shownInError(c.text), c.shown) << c.text.size();
    HostScenario s;
    EXPECT_FALSE(s.scenario.runLine("serve " + std::string(5000, 'z')));
    EXPECT_TRUE(
        contains(s.err.str(), "tovimar: line 1: serve knows no key '" + std::string(100, 'z') + "...' (known: "))
        << s.err.str();
}

TEST(ScenarioLines, AnUnclosedQuoteFailsTheLineBeforeTheCommandRuns) {
    HostScenario s;
    EXPECT_FALSE(s.scenario.runLine("tap alert \"Remind me later "));
    EXPECT_TRUE(contains(s.err.str(), "line 1: tap: a quoted text has no closing quote")) << s.err.str();
    EXPECT_EQ(s.out.str(), "") << "the line is not echoed and nothing runs";
}

TEST(ScenarioLines, AQuotedValueAndNumbersReachTheApp) {
    HostRun r = runScenario(
        "answer document.title => \"\"\nanswer \"a => b\" => \"c \"\n"
        "wait 0.5\nwait \"2\"\nlocation 52.5 13.4\noffline \"on\"\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(ScenarioHelp, ListsEveryCommandAndTheQuotingRule) {
    HostScenario s;
    ASSERT_TRUE(s.scenario.runLine("help"));
    const std::string out = s.out.str();
    for (const char* name : {"help",
                             "quit",
                             "wait",
                             "navigate",
                             "show",
                             "tap",
                             "rotate",
                             "background",
                             "foreground",
                             "open",
                             "answer",
                             "offline",
                             "exec",
                             "remote",
                             "location",
                             "location-services",
                             "location-permission",
                             "internet",
                             "pick",
                             "compose",
                             "camera",
                             "account",
                             "installed",
                             "push",
                             "token",
                             "scan",
                             "torch-device",
                             "contacts",
                             "row",
                             "type",
                             "key",
                             "swipe",
                             "longpress",
                             "web",
                             "share",
                             "open-in",
                             "facebook",
                             "serve",
                             "reply"})
        EXPECT_TRUE(contains(out, std::string("\n  ") + name + " ")) << name << "\n" << out;
    EXPECT_TRUE(contains(out, "Quoting: a word in double quotes keeps its blanks")) << out;
    EXPECT_TRUE(contains(out, "tap alert \"Remind me later \"")) << out;
    // What `tap` takes, the keys `serve` knows, and where a picture of <home> lands.
    EXPECT_TRUE(contains(out, "TEXT: a control's title, image name, id or action, as 'show' prints them")) << out;
    for (const char* key : {"builder.serviceHost", "appstore.lookupUrl", "graph.url", "ads.server", "feeds.sample"})
        EXPECT_TRUE(contains(out.substr(out.find("  serve KEY")), key)) << key;
    EXPECT_TRUE(contains(out, "'picture <home>/screen.png' writes\n  screen.png into the home")) << out;
}

TEST(ScenarioHelp, NamesTheFoldersOfTheRun) {
    TempDir dir("tovimar-scenario-reader");
    HostRun r = runHostScenario(sampleBundle(), dir.path() / "home", "help\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "In this run <home> is " + (dir.path() / "home").string() + " and <bundle> is " +
                                    sampleBundle().string() + ".\n"))
        << r.out;
}

}  // namespace
}  // namespace tovimar::test
