// The archive unpackers: archives zipped at test time, run through `test` the
// way the router runs them, in one table of archive paths and contents.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "ReadingWorld.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/text/Localization.h"
#include "reading/unzipepubcustom.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using namespace tovimar;
using tovimar::test::ReadingWorld;
using tovimar::test::books::ZipEntry;

namespace {

// The alert every refused archive entry gives, in the recorder's format: title, message and
// buttons, each quoted.
const std::string kUnknownError = "\"Error\" | \"An unknown error occured\" | [\"OK\"]";

// One row of the table: where the archive lies, how it gets written, the list handed to the
// unpacker, and what should come of it.
struct UnpackCase {
    const char* name;
    std::string archive;                         // path of the archive under Documents
    std::function<void(ReadingWorld&)> prepare;  // writes the archive (and whatever else)
    // What the page passes, with "DOCS" standing for the Documents folder.
    std::string list;
    bool unpacked;  // a folder with the book stands at the archive's path
    // Alerts expected once the run loop has settled, in the order shown.
    std::vector<std::string> alerts;
};

// Replaces each "DOCS" in turn, searching again from the start after every replacement, so all the
// paths in a comma list get the folder. Worked: "DOCS/Downloads/a.epub" becomes
// "<documents>/Downloads/a.epub".
std::string withDocuments(std::string text, const fs::path& documents) {
    for (auto at = text.find("DOCS"); at != std::string::npos; at = text.find("DOCS"))
        text.replace(at, 4, documents.string());
    return text;
}

// The path and entries are captured by value, so the returned preparer still holds them after
// unpackCases returns. A failing ASSERT_TRUE ends only this lambda; the case still runs on and
// fails on its own expectations.
std::function<void(ReadingWorld&)> zipAt(std::string relative, std::vector<ZipEntry> entries) {
    return [relative, entries](ReadingWorld& w) {
        fs::create_directories((w.documents() / relative).parent_path());
        ASSERT_TRUE(tovimar::test::books::writeZip(w.documents() / relative, entries));
    };
}

// The standard book entries plus one more, so a refusal can come only from that extra entry.
std::vector<ZipEntry> bookWith(ZipEntry extra) {
    auto entries = tovimar::test::books::epubEntries();
    entries.push_back(std::move(extra));
    return entries;
}

// A refused path gives no alert, and the archive stays as it was. A refused entry (climbing out,
// absolute, a link, or a thousandfold inflation) gives the unknown-error alert. Lists without
// "DOCS" count as relative to Documents. In the last case the archive unpacks, but the package
// check then alerts.
std::vector<UnpackCase> unpackCases() {
    auto book = tovimar::test::books::epubEntries();
    return {
        {"an absolute path",
         "Downloads/book.epub",
         zipAt("Downloads/book.epub", book),
         "DOCS/Downloads/book.epub",
         true,
         {}},
        {"the last of a comma list",
         "Downloads/third.epub",
         [book](ReadingWorld& w) {
             zipAt("Downloads/first.epub", book)(w);
             // second.epub is never written; only the last path in the list is unpacked, so its
             // absence does no harm.
             zipAt("Downloads/third.epub", book)(w);
         },
         "DOCS/Downloads/first.epub,DOCS/Downloads/second.epub,DOCS/Downloads/third.epub",
         true,
         {}},
        {"%20 read as a blank",
         "Downloads/my book.epub",
         zipAt("Downloads/my book.epub", book),
         "DOCS/Downloads/my%20book.epub",
         true,
         {}},
        {"a name with letters outside ASCII, escaped",
         "Downloads/\u00e9t\u00e9.epub",
         zipAt("Downloads/\u00e9t\u00e9.epub", book),
         "DOCS/Downloads/%C3%A9t%C3%A9.epub",
         true,
         {}},
        {"a name with an escaped percent sign",
         "Downloads/100%.epub",
         zipAt("Downloads/100%.epub", book),
         "Downloads/100%25.epub",
         true,
         {}},
        {"a name whose escapes climb out",
         "Downloads/book.epub",
         zipAt("Downloads/book.epub", book),
         "Downloads/%2E%2E/%2E%2E/book.epub",
         false,
         {}},
        {"a path relative to Documents",
         "newStandData/ed1",
         zipAt("newStandData/ed1", book),
         "newStandData/ed1",
         true,
         {}},
        {"not a zip file",
         "Downloads/text.epub",
         [](ReadingWorld& w) { tovimar::test::writeFile(w.documents() / "Downloads/text.epub", "plain text"); },
         "DOCS/Downloads/text.epub",
         false,
         {}},
        {"a missing archive", "Downloads/none.epub", [](ReadingWorld&) {}, "DOCS/Downloads/none.epub", false, {}},
        {"an entry climbing out",
         "Downloads/evil.epub",
         zipAt("Downloads/evil.epub", bookWith({"../../evil.txt", "x"})),
         "DOCS/Downloads/evil.epub",
         false,
         {kUnknownError}},
        {"an absolute entry",
         "Downloads/abs.epub",
         zipAt("Downloads/abs.epub", bookWith({"/tmp/evil.txt", "x"})),
         "DOCS/Downloads/abs.epub",
         false,
         {kUnknownError}},
        {"a link entry",
         "Downloads/link.epub",
         zipAt("Downloads/link.epub", bookWith({"OEBPS/out", "/etc", true})),
         "DOCS/Downloads/link.epub",
         false,
         {kUnknownError}},
        {"a path outside Documents",
         "Downloads/book.epub",
         zipAt("Downloads/book.epub", book),
         "DOCS/../book.epub",
         false,
         {}},
        {"a path climbing back in",
         "Downloads/book.epub",
         zipAt("Downloads/book.epub", book),
         "DOCS/Downloads/../Downloads/book.epub",
         false,
         {}},
        {"a path through a link",
         "Downloads/book.epub",
         [book](ReadingWorld& w) {
             zipAt("Downloads/book.epub", book)(w);
             // A real directory link, so DOCS/linked/book.epub names an existing archive whose
             // path runs through a link.
             fs::create_directory_symlink(w.documents() / "Downloads", w.documents() / "linked");
         },
         "DOCS/linked/book.epub",
         false,
         {}},
        // 16 MiB of one byte deflate to about 16 KB: far past the entry ratio.
        {"an entry inflating a thousandfold",
         "Downloads/bomb.epub",
         zipAt("Downloads/bomb.epub", bookWith({"OEBPS/Text/bomb.xhtml", std::string(16u << 20, 'a')})),
         "DOCS/Downloads/bomb.epub",
         false,
         {kUnknownError}},
        {"a book without its package file",
         "Downloads/nopkg.epub",
         zipAt("Downloads/nopkg.epub", {{"META-INF/container.xml", tovimar::test::books::containerXml({"gone.opf"})}}),
         "DOCS/Downloads/nopkg.epub",
         true,
         {"\"OK\" | \"OPF File not found\" | [\"OK\"]"}},
    };
}

}  // namespace

TEST(Unpack, ArchivesBecomeBookFoldersOnlyWhenEveryEntryIsSafe) {
    for (const auto& c : unpackCases()) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so files and alerts from one case cannot reach the next.
        ReadingWorld world;
        c.prepare(world);
        fs::path archive = world.documents() / c.archive;
        bool hadArchive = fs::is_regular_file(archive);
        // Snapshot of the archive's bytes, for proving that a refused run left it untouched.
        auto before = hadArchive ? platform::readFile(archive) : std::nullopt;

        unzipepubcustom unpacker;
        unpacker.set_strFileName(withDocuments(c.list, world.documents()));
        unpacker.test();
        // Before settle, no alert may carry the package check's message; that alert has to come
        // through the run loop.
        for (const auto& shown : world.alerts())
            EXPECT_EQ(shown.find("OPF"), std::string::npos) << "the check's message comes after test returns";
        world.settle();

        EXPECT_EQ(world.alerts(), c.alerts);
        if (c.unpacked) {
            // When unpacked, the archive's own path is now a folder holding the book.
            EXPECT_TRUE(fs::is_regular_file(archive / "META-INF" / "container.xml"));
        } else if (hadArchive) {
            // Nothing unpacked: the archive is where and what it was.
            EXPECT_EQ(platform::readFile(archive), before);
        }
        // Nothing was written outside the archive's folder, nor left beside it.
        EXPECT_FALSE(fs::exists(world.documents() / "evil.txt"));
        std::error_code ec;
        // The error_code overload makes a missing folder yield no entries instead of throwing; no
        // ".unpacking-" entry may be left in the folder.
        for (const auto& entry : fs::directory_iterator(archive.parent_path(), ec))
            EXPECT_EQ(entry.path().filename().string().find(".unpacking-"), std::string::npos) << entry.path();
    }
}

// Unpacks `entries` zipped at Documents/Downloads/<name>/book.epub with the given size
// settings ("" leaves a setting at its default); true when the book folder took
// the archive's place. A refused archive must be left whole, with nothing beside it.
bool unpackWithLimits(ReadingWorld& world, const std::string& name, const std::vector<ZipEntry>& entries,
                      const std::string& maxBytes, const std::string& maxRatio) {
    // Each call gets its own folder under name, so the single-entry check at the end sees only
    // this archive.
    fs::path archive = world.documents() / "Downloads" / name / "book.epub";
    fs::create_directories(archive.parent_path());
    EXPECT_TRUE(tovimar::test::books::writeZip(archive, entries));
    auto before = platform::readFile(archive);
    auto& settings = world.env().settings();
    // Both keys are set or unset on every call because the world is shared across cases, so a
    // limit from one case must not carry over to the next.
    for (auto [key, value] : {std::pair{EpubUnpacker::kMaxUnpackedBytesKey, maxBytes},
                              std::pair{EpubUnpacker::kMaxEntryRatioKey, maxRatio}}) {
        if (value.empty())
            settings.unset(key);
        else
            settings.set(key, value);
    }
    unzipepubcustom unpacker;
    unpacker.set_strFileName(archive.string());
    unpacker.test();
    world.settle();
    // A directory at the archive's path means the book folder took its place.
    if (fs::is_directory(archive)) return true;
    EXPECT_EQ(platform::readFile(archive), before) << name;
    // Exactly one entry, the archive itself: nothing half-unpacked was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(archive.parent_path()), fs::directory_iterator()), 1) << name;
    return false;
}

TEST(Unpack, WhatAnArchiveInflatesToIsCappedInTotalAndPerEntry) {
    ReadingWorld world;
    // Text that deflates about fourfold; each chapter about 300 KB.
    std::string text;
    // Worked: i = 0 gives "Paragraph 0. " and i = 1 gives "Paragraph 7919. "; the scattered
    // numbers keep the text only fourfold compressible. The loop stops at the first length of
    // 300000 or more.
    for (int i = 0; text.size() < 300'000; ++i) text += "Paragraph " + std::to_string(i * 7919 % 100003) + ". ";
    auto book = tovimar::test::books::epubEntries();
    for (int i = 0; i < 4; ++i) book.push_back({"OEBPS/Text/long" + std::to_string(i) + ".xhtml", text});
    std::size_t bookBytes = 0;
    // Sum of uncompressed entry sizes, the figure the total cap is measured against.
    for (const auto& e : book) bookBytes += e.data.size();
    // 2 MiB of one byte: past the grace, about a thousandfold.
    auto padded = tovimar::test::books::epubEntries();
    // 2u << 20 is 2 MiB of zero bytes.
    padded.push_back({"OEBPS/blank.bin", std::string(2u << 20, '\0')});

    struct Case {
        const char* name;
        const std::vector<ZipEntry>& entries;
        std::string maxBytes, maxRatio;
        bool unpacked;
    };
    // Exact cap passing and cap minus one failing makes the limit inclusive. 200000 is smaller
    // than a single chapter. Since 300 KB fourfold entries pass a ratio of 2 while the 2 MiB entry
    // fails the default, the grace falls between those sizes.
    const Case cases[] = {
        {"a plain book under the defaults", book, "", "", true},
        {"the total exactly at the cap", book, std::to_string(bookBytes), "", true},
        {"the total one byte past the cap", book, std::to_string(bookBytes - 1), "", false},
        {"one entry declaring more than the whole cap", book, "200000", "", false},
        {"a thousandfold entry under the default ratio", padded, "", "", false},
        {"the same entry when the ratio allows it", padded, "", "5000", true},
        {"a fourfold entry under a ratio of 2", book, "", "2", true},  // no entry passes the grace
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts pile up in the shared world, so only the growth since this case counts.
        std::size_t alertsBefore = world.alerts().size();
        bool unpacked = unpackWithLimits(world, "case" + std::to_string(n++), c.entries, c.maxBytes, c.maxRatio);
        EXPECT_EQ(unpacked, c.unpacked);
        // A refused archive adds exactly one alert; an accepted one adds none.
        EXPECT_EQ(world.alerts().size(), alertsBefore + (c.unpacked ? 0 : 1));
        if (!c.unpacked) {
            EXPECT_EQ(world.alerts().back(), kUnknownError);
        }
    }
}

TEST(Unpack, TheBookFolderHoldsTheArchivesFilesAndTheCheckFindsItsPackage) {
    ReadingWorld world;
    auto entries = tovimar::test::books::epubEntries();
    fs::path archive = world.documents() / "Downloads" / "book.epub";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(tovimar::test::books::writeZip(archive, entries));

    unzipepubcustom unpacker;
    // "x" heads the list, but only the last path is unpacked.
    unpacker.set_strFileName("x," + archive.string());
    unpacker.test();
    world.settle();

    // 1 is the archive's index in the two-item list; the empty list below leaves -1.
    EXPECT_EQ(unpacker.readingPointer, 1);
    // The package folder, with a trailing slash.
    EXPECT_EQ(unpacker._rootPath, (archive / "OEBPS").string() + "/");
    EXPECT_EQ(unpacker._ePubContent, nullptr);
    for (const auto& e : entries) {
        // Names ending in '/' are folder entries with no bytes to compare.
        if (e.name.back() != '/') {
            EXPECT_EQ(platform::readFile(archive / e.name), e.data) << e.name;
        }
    }

    // A second run finds a folder where the archive was and leaves it alone.
    unzipepubcustom again;
    again.set_strFileName(archive.string());
    again.test();
    world.settle();
    EXPECT_TRUE(world.alerts().empty());
    // entries[2] is taken as container.xml's entry, so this depends on the order epubEntries
    // returns.
    EXPECT_EQ(platform::readFile(archive / "META-INF" / "container.xml"), entries[2].data);
}

TEST(Unpack, AnEmptyListDoesNothing) {
    ReadingWorld world;
    unzipepubcustom unpacker;
    // No file list was ever set.
    unpacker.test();
    world.settle();
    EXPECT_EQ(unpacker.readingPointer, -1);
    EXPECT_EQ(unpacker._xmlHandler, nullptr);
    EXPECT_TRUE(world.alerts().empty());
}

TEST(Unpack, LibraryMessagesAreLocalisedAndEditionMessagesStandAsTheyAre) {
    ReadingWorld world;
    // Translations for "OK" and the missing-package message, in the bundle's en strings.
    tovimar::test::writeFile(world.env().bundle().root() / "en.lproj" / "Localizable.strings",
                             "\"OK\" = \"D'accord\";\n\"OPF File not found\" = \"Paquet introuvable\";\n");
    world.env().localization().load(world.env().bundle().root(), {"en"});
    // Only a container naming a package file that is absent, so both unpacks end in the
    // missing-package alert.
    auto broken = std::vector<ZipEntry>{{"META-INF/container.xml", tovimar::test::books::containerXml({"gone.opf"})}};

    for (const char* name : {"library.epub", "edition.epub"}) {
        fs::path archive = world.documents() / "Downloads" / name;
        fs::create_directories(archive.parent_path());
        ASSERT_TRUE(tovimar::test::books::writeZip(archive, broken));
    }
    unzipepubcustom library;
    library.set_strFileName((world.documents() / "Downloads" / "library.epub").string());
    library.test();
    // Same broken archive through the edition unpacker, so the only difference between the two
    // alerts is which unpacker raised it.
    unzipepubcustom_newsstand edition;
    edition.set_strFileName((world.documents() / "Downloads" / "edition.epub").string());
    edition.test();
    world.settle();

    // The library's alert is fully translated, its title being the translated "OK"; the edition's
    // keeps "Error", its message and "OK" as written. The library's alert comes first.
    EXPECT_EQ(world.alerts(), (std::vector<std::string>{"\"D'accord\" | \"Paquet introuvable\" | [\"D'accord\"]",
                                                        "\"Error\" | \"OPF File not found\" | [\"OK\"]"}));
}
