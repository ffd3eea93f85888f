// The reading commands' screens as the router parses them, with no app
// launched: the reader's book, place, folder and interface file by command,
// stored position and device; the PDF book's path and title; the remote
// document's address, title and interface file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/ReadingCommands.h"

namespace tovimar::test {
namespace {

using namespace router::reading;
using Position = ::tovimar::reading::ReadingPosition;

// A phone 375 x 667 in portrait (the test device), the app named "Shelf", and
// the positions stored for two books.
ReaderInputs phone(ReadingScreen screen = {false, 375, 667, false}) {
    static const std::map<std::string, Position> stored = {{"my%20book", {2, 3}}, {"ed7", {1, 4}}};
    return {screen, "Shelf", [](const std::string& book) {
                auto found = stored.find(book);
                return found == stored.end() ? Position{} : found->second;
            }};
}

struct ReaderCase {
    const char* url;
    std::optional<std::string> book;  // none: the command does nothing
    std::int64_t spine, page;
    bool newsstand;
};

// The parse of the reader command that `url` names.
std::optional<EpubReaderViewController::Launch> parseReader(const std::string& url, const ReaderInputs& inputs) {
    auto parsed = parsedCommand(url);
    if (!parsed) return std::nullopt;
    const std::string command = url.substr(0, url.find(':'));
    if (command == "epubreader") return parseEpubReader(*parsed, inputs);
    if (command == "bookmarkreader") return parseBookmarkReader(*parsed, inputs);
    if (command == "epubreaderrrrnewstand") return parseNewsstandEdition(*parsed, inputs);
    if (command == "epubreaderrrrnewstandopen") return parseNewsstandEditionOpen(*parsed, inputs);
    ADD_FAILURE() << "no reader parse for " << url;
    return std::nullopt;
}

TEST(ReadingLaunch, TheReaderOpensTheBookAtTheItemTheCommandOrTheStoredPositionNames) {
    const ReaderCase cases[] = {
        // A spine item from its first page; 0 (or no number) where the reader left the book.
        {"epubreader:my%20book:page_number:3", "my%20book", 3, 0, false},
        {"epubreader:my%20book:page_number:0", "my%20book", 2, 3, false},
        {"epubreader:my%20book:page_number:abc", "my%20book", 2, 3, false},
        {"epubreader:my%20book:page_number:", "my%20book", 2, 3, false},
        {"epubreader:new:page_number:0", "new", 0, 0, false},
        {"epubreader:my%20book:page_number:4x", "my%20book", 4, 0, false},
        // Without ":page_number:" a reader with no book.
        {"epubreader:my%20book", "", 0, 0, false},
        // A bookmark: page P of item N; without ":current_page_number:" item 0 from its first page.
        {"bookmarkreader:my%20book:page_number:2:current_page_number:7", "my%20book", 2, 7, false},
        {"bookmarkreader:my%20book:page_number:2", "my%20book", 0, 0, false},
        {"bookmarkreader:my%20book:page_number:x:current_page_number:y", "my%20book", 0, 0, false},
        // Editions where the reader left them, from the newsstand folder.
        {"epubreaderrrrnewstand:newStandData/ed7$@$@++ed7", "ed7", 1, 4, true},
        {"epubreaderrrrnewstandopen:ed7", "ed7", 1, 4, true},
        {"epubreaderrrrnewstandopen:ed9", "ed9", 0, 0, true},
    };
    for (const auto& c : cases) {
        auto launch = parseReader(c.url, phone());
        ASSERT_EQ(launch.has_value(), c.book.has_value()) << c.url;
        if (!launch) continue;
        EXPECT_EQ(launch->_strFileName, *c.book) << c.url;
        EXPECT_EQ(launch->page_number, c.spine) << c.url;
        EXPECT_EQ(launch->CurrentSpinepage_number, c.page) << c.url;
        EXPECT_EQ(launch->flagfornewstand, c.newsstand ? 1 : 0) << c.url;
        EXPECT_EQ(launch->starttocflag, 1) << c.url;
        EXPECT_EQ(launch->appName, "Shelf") << c.url;
        EXPECT_TRUE(launch->ReadPage.expired()) << "the handler adds the page web view";
    }
    // `bookmarkreader` without ":page_number:" is refused by its row; its parse
    // given one field alone opens nothing either.
    EXPECT_FALSE(parsedCommand("bookmarkreader:my%20book", false));
    EXPECT_FALSE(parseBookmarkReader(router::ParsedCommand{"my%20book", {"my%20book"}}, phone()));
    EXPECT_FALSE(parseNewsstandEdition(router::ParsedCommand{"ed7", {"ed7"}}, phone()));
    // With no stored positions to read every book starts at its beginning.
    auto fresh = parseEpubReader(*parsedCommand("epubreader:my%20book:page_number:0"), {});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->page_number, 0);
}

TEST(ReadingLaunch, TheReadersInterfaceFileByDeviceSideAndCommand) {
    struct Case {
        ReadingScreen screen;
        const char* url;
        const char* nib;
    } cases[] = {
        {{false, 320, 480, false}, "epubreader:b:page_number:1", "EpubReaderViewController_iP4"},
        {{false, 375, 667, false}, "epubreader:b:page_number:1", "EpubReaderViewController_ip6"},
        {{false, 414, 736, false}, "bookmarkreader:b:page_number:1", "EpubReaderViewController_ip6P"},
        {{false, 320, 568, false}, "epubreaderrrrnewstandopen:b", "EpubReaderViewController"},
        {{true, 768, 1024, false}, "epubreader:b:page_number:1", "EpubReaderViewController_iPad"},
        {{true, 1024, 768, true}, "bookmarkreader:b:page_number:1", "EpubReaderViewController_iPad"},
        // Held in landscape the others measure the width, `epubreader` the height.
        {{false, 667, 375, true}, "bookmarkreader:b:page_number:1", "EpubReaderViewController_ip6"},
        {{false, 667, 375, true}, "epubreaderrrrnewstandopen:b", "EpubReaderViewController_ip6"},
        {{false, 667, 375, true}, "epubreader:b:page_number:1", "EpubReaderViewController"},
        {{false, 480, 320, true}, "epubreaderrrrnewstand:x$@$@++b", "EpubReaderViewController_iP4"},
    };
    for (const auto& c : cases) {
        auto launch = parseReader(c.url, phone(c.screen));
        ASSERT_TRUE(launch) << c.url;
        EXPECT_EQ(launch->nibName, c.nib) << c.url << " on " << c.screen.width << " x " << c.screen.height;
    }
}

TEST(ReadingLaunch, ThePdfBookTakesThePathBeforeTheQueryWithBlanksDecoded) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"readerpdf:books/guide.pdf", "books/guide.pdf"},
        {"readerpdf:books/my%20guide.pdf?v=2", "books/my guide.pdf"},
        {"readerpdf:a%3Ab.pdf", "a%3Ab.pdf"},  // the screen removes colons and decodes the rest
        {"readerpdf:", ""},
    };
    for (const auto& c : cases) {
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed) << c.url;
        auto launch = parseReaderPdf(*parsed, "Sample Reader");
        ASSERT_TRUE(launch) << c.url;
        EXPECT_EQ(launch->path, c.path) << c.url;
        EXPECT_EQ(launch->appName, "Sample Reader");
    }
}

TEST(ReadingLaunch, TheRemoteDocumentsAddressTitleAndInterfaceFile) {
    struct Case {
        const char* url;
        double height;
        std::optional<std::string> address;  // none: the command does nothing
        const char* title;
        const char* nib;
    } cases[] = {
        {"epubreaderotheurl:https://docs.example/a.pdf$$$@@@unused$$$@@@My%20App", 667, "https://docs.example/a.pdf",
         "My%20App", "EreaderDriveViewController_iPad"},
        {"epubreaderotheurl:http://x/a%20b.pdf$$$@@@$$$@@@T", 568, "http://x/a%20b.pdf", "T",
         "EreaderDriveViewController"},
        {"epubreaderotheurl:u$$$@@@$$$@@@", 480, "u", "", "EreaderDriveViewController_iP4"},
        {"epubreaderotheurl:u$$$@@@$$$@@@T", 1024, "u", "T", "EreaderDriveViewController_iPad"},
    };
    for (const auto& c : cases) {
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed) << c.url;
        auto launch = parseRemoteDocument(*parsed, c.height);
        ASSERT_EQ(launch.has_value(), c.address.has_value()) << c.url;
        if (!launch) continue;
        EXPECT_EQ(launch->_strFileName, *c.address) << c.url;
        EXPECT_EQ(launch->appName, c.title) << c.url;
        EXPECT_EQ(launch->nibName, c.nib) << c.url;
    }
    EXPECT_FALSE(parsedCommand("epubreaderotheurl:u$$$@@@t", false)) << "two fields: refused by its row";
    EXPECT_FALSE(parseRemoteDocument(router::ParsedCommand{"u$$$@@@t", {"u", "t"}}, 667));
}

}  // namespace
}  // namespace tovimar::test
