/*
 * Tests the strings-table parser and the bundle loader behind localized text. parseStrings is fed
 * text directly and must return a key-to-value map. The loading tests first write tables into a
 * temporary bundle with writeTable, then call load with a list of languages before lookup.
 * platform::localized is checked through whichever Environment is current.
 */
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/TempFiles.h"
#include "platform/core/Environment.h"
#include "platform/text/Localization.h"

using platform::Localization;
using tovimar::test::TempDir;

namespace {

// Writes text to bundle/<lang>.lproj/Localizable.strings, creating the folders as needed; binary
// mode keeps the bytes exactly as given.
void writeTable(const std::filesystem::path& bundle, const std::string& lang, const std::string& text) {
    auto dir = bundle / (lang + ".lproj");
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any load reads it.
    std::ofstream(dir / "Localizable.strings", std::ios::binary) << text;
}

}  // namespace

TEST(Localization, TableWithCommentsEscapesAndLayout) {
    auto table = Localization::parseStrings(
        "/* A block comment\n   over two lines with \"quotes\" = \"x\"; */\n"
        "\"Hello\" = \"Bonjour\";\n"
        "// a line comment \"Skipped\" = \"no\";\n"
        "\"Quote \\\"this\\\"\" = \"Citez \\\"ceci\\\"\";\n"
        "  \"Lines\"\t=\n\"one\\ntwo\\tend\\\\\" ;\n"
        "\"Caf\xC3\xA9\" = \"Caf\xC3\xA9 cr\xC3\xA8me\";  /* trailing */\n"
        "\"Empty\" = \"\";\n"
        "\"NoSemicolon\" = \"kept\"\n"
        "\"Hello\" = \"Salut\";\n");
    // Neither commented-out entry appears, and an entry with no semicolon is still kept.
    EXPECT_EQ(table, (std::map<std::string, std::string>{
                         {"Hello", "Salut"},  // a later entry wins
                         {"Quote \"this\"", "Citez \"ceci\""},
                         {"Lines", "one\ntwo\tend\\"},
                         {"Caf\xC3\xA9", "Caf\xC3\xA9 cr\xC3\xA8me"},
                         {"Empty", ""},
                         {"NoSemicolon", "kept"},
                     }));
}

TEST(Localization, TableStartingWithAByteOrderMarkIsRead) {
    // The byte order mark is skipped, so the first key is read as plain "Hello".
    auto table = Localization::parseStrings("\xEF\xBB\xBF\"Hello\" = \"Bonjour\";");
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"Hello", "Bonjour"}}));
}

TEST(Localization, BrokenEntryKeepsTheEntriesBeforeIt) {
    const std::vector<std::string> tails = {
        "\"Broken\" \"no equals\";",
        "\"Broken\" = ;",
        "\"Broken",
        "\"Broken\" = \"unclosed",
        "\"Broken\" =",
        "garbage",
        "/* unclosed comment \"Broken\" = \"x\";",
    };
    // Each tail follows one good entry, which must survive while the broken tail adds nothing.
    for (const auto& tail : tails) {
        // Names the tail in any failure message, since all the cases share one loop.
        SCOPED_TRACE(tail);
        auto table = Localization::parseStrings("\"A\" = \"1\";\n" + tail);
        EXPECT_EQ(table.at("A"), "1");
        EXPECT_EQ(table.size(), 1u);
    }
}

TEST(Localization, LoadsTheFirstLanguageTheBundleHas) {
    TempDir bundle;
    writeTable(bundle.path(), "fr", "\"Hello\" = \"Bonjour\";");
    writeTable(bundle.path(), "en", "\"Hello\" = \"Hi\";");
    Localization l;
    // "de" has no table, so "fr" wins over "en"; keys without a translation come back unchanged.
    l.load(bundle.path(), {"de", "fr", "en"});
    EXPECT_EQ(l.lookup("Hello"), "Bonjour");
    EXPECT_EQ(l.lookup("Not translated"), "Not translated");
    // A second load replaces the table read before.
    l.load(bundle.path(), {"en"});
    EXPECT_EQ(l.lookup("Hello"), "Hi");
}

TEST(Localization, MissingTableGivesTheKey) {
    TempDir bundle;
    Localization l;
    l.load(bundle.path(), {"en", "fr"});
    EXPECT_EQ(l.lookup("Hello"), "Hello");
    // With no table, even the empty key maps to itself.
    EXPECT_EQ(l.lookup(""), "");
}

TEST(Localization, LookupGoesThroughTheCurrentEnvironment) {
    TempDir dir;
    writeTable(dir / "bundle", "en", "\"OK\" = \"Okay\";");
    {
        // The environment lives only in this block, and localized reads the bundle of the current
        // one.
        platform::Environment env({.home = dir / "home", .bundle = dir / "bundle"});
        EXPECT_EQ(platform::localized("OK"), "Okay");
        EXPECT_EQ(platform::localized("Cancel"), "Cancel");
    }
    // Checked only when no other environment is current, since another one could translate "OK".
    if (!platform::Environment::hasCurrent()) {
        EXPECT_EQ(platform::localized("OK"), "OK");
    }
}
