// The handlers of the reading commands: the PDF book of the bundle and one at a
// path, a remote document, the unpacking of downloaded e-books, the EPUB reader
// opened at its stored position, a spine item or a bookmark, the bookmark list
// and its deletions, and the purchase of a newsstand edition. Every value that
// reaches the page goes through the page-call builder.

#include "router/ReadingCommands.h"

#include <cstdint>
#include <memory>
#include <string>

#include "app/Plugins/PluginArguments.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/text/Localization.h"
#include "platform/ui/Window.h"
#include "reading/DBManager.h"
#include "reading/EpubReaderViewController.h"
#include "reading/EreaderDriveViewController.h"
#include "reading/NewstandViewController.h"
#include "reading/PDF.h"
#include "reading/PageViewController.h"
#include "reading/ReadingPosition.h"
#include "reading/unzipepubcustom.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router::reading {

namespace {

namespace books = ::tovimar::reading;
using plugins::integerValue;

constexpr std::string_view kPageNumber = ":page_number:";
constexpr std::string_view kCurrentPageNumber = ":current_page_number:";

void screenView(const char* name) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(name));
}

// The reader on `book`, at `spine` with `page` pending, presented animated.
void presentReader(CommandContext& main, double side, const std::string& book, std::int64_t spine,
                   std::int64_t page, bool newsstand) {
    auto reader = std::make_shared<EpubReaderViewController>(interfaceFileBySide("EpubReaderViewController", side));
    reader->_strFileName = book;
    reader->page_number = spine;
    reader->CurrentSpinepage_number = page;
    reader->flagfornewstand = newsstand ? 1 : 0;
    reader->starttocflag = 1;
    reader->ReadPage = main.webView();
    reader->appName = platform::UserDefaults::standard().stringForKey("appName").value_or("");
    main.presentViewController(reader, true);
}

// A newsstand edition where the reader left it.
void presentEdition(CommandContext& main, const std::string& book) {
    auto position = books::storedReadingPosition(book);
    presentReader(main, interfaceSide(), book, position.spineIndex, position.pageInSpine, true);
}

// ---- PDF books and the remote document ----

void pdf(CommandContext& main, const CommandRequest&) {
    auto screen = std::make_shared<PDF>("PDF");
    main.state().pdf = screen;
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::FlipHorizontal;
    main.presentViewController(screen, true);
}

void readerpdf(CommandContext& main, const CommandRequest& command) {
    screenView("PDF Reader Screen");
    std::string path = blankDecoded(command.field(0));
    // Before the configuration was first read there is no app name: the last one stays.
    if (auto name = platform::UserDefaults::standard().stringForKey("appName")) main.setM_pAppName(*name);
    auto book = std::make_shared<PageViewController>(path);
    book->setAppName(main.configuration().m_pAppName);
    main.presentViewController(book, true);
}

void epubreaderotheurl(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<EreaderDriveViewController>(
        EreaderDriveViewController::interfaceFileForHeight(platform::ui::Screen::mainBounds().height()));
    screen->setAppName(command.field(2));
    screen->set_strFileName(command.field(0));
    main.presentViewController(screen, true);
}

// ---- newsstand purchases ----

void inappnewstand(CommandContext& main, const CommandRequest& command) {
    // Never shown: the purchase holds itself alive until the store has answered.
    auto bridge = std::make_shared<NewstandViewController>();
    bridge->setGlobalProductid(command.field(0));
    bridge->setNewsstandEditionId(command.field(1));
    bridge->setNewsstandWebView(main.webView());
    bridge->myTask();
}

// ---- unpacking and the reader ----

void epubreaderrrr(CommandContext& main, const CommandRequest& command) {
    screenView("Ereader Screen");
    unzipepubcustom unpacker;
    unpacker.set_strFileName(command.payload());
    unpacker.test();
    main.evaluatePageCall("loadLibrary()");
}

void epubreaderrrrnewstand(CommandContext& main, const CommandRequest& command) {
    screenView("Ereader Screen");
    unzipepubcustom_newsstand unpacker;
    unpacker.set_strFileName(command.field(0));
    unpacker.test();
    presentEdition(main, command.field(1));
}

void epubreaderrrrnewstandopen(CommandContext& main, const CommandRequest& command) {
    screenView("Ereader Screen");
    presentEdition(main, command.payload());
}

// "epubreader:BOOK:page_number:N": spine item N from its first page; N of 0
// (or no number) where the reader left the book.
void epubreader(CommandContext& main, const CommandRequest& command) {
    std::string book;
    std::int64_t spine = 0, page = 0;
    if (command.parsed.fields.size() >= 2) {
        book = command.field(0);
        spine = integerValue(command.field(1));
        if (spine == 0) {
            auto position = books::storedReadingPosition(book);
            spine = position.spineIndex;
            page = position.pageInSpine;
        }
    }
    presentReader(main, interfaceSide(true), book, spine, page, false);
}

// "bookmarkreader:BOOK:page_number:N:current_page_number:P": page P of spine item N.
void bookmarkreader(CommandContext& main, const CommandRequest& command) {
    std::int64_t spine = 0, page = 0;
    auto place = splitKeepingEmpty(command.field(1), kCurrentPageNumber);
    if (place.size() >= 2) {
        spine = integerValue(place[0]);
        page = integerValue(place[1]);
    }
    presentReader(main, interfaceSide(), command.field(0), spine, page, false);
}

// ---- bookmarks ----

// Every bookmark as "pgno###name!!!Bname===Cpgno", joined by "$$$".
void epubdatabase(CommandContext& main, const CommandRequest&) {
    auto rows = DBManager::getSharedInstance().findAllDAta();
    if (!rows) {
        main.evaluatePageCall(platform::localized("successBookmark"));
        return;
    }
    std::string list;
    for (const auto& row : *rows) {
        if (!list.empty()) list += "$$$";
        list += row.at(0) + "###" + row.at(1) + "!!!" + row.at(2) + "===" + row.at(3);
    }
    main.evaluatePageCall(pageCall("successBookmark('%@')", list));
}

// Entries "BOOK:page_number:N:current_page_number:P" joined by "@$@$"; each
// well-formed one is deleted and answered with "bookmarks_after_delete()".
void databasedeletebookmark(CommandContext& main, const CommandRequest& command) {
    std::string_view payload = command.payload();
    // The payload starts with the colon after the command's name, which is no
    // part of the first book's name.
    if (payload.starts_with(':')) payload.remove_prefix(1);
    for (std::string_view entry : splitKeepingEmpty(payload, "@$@$")) {
        auto named = splitKeepingEmpty(entry, kPageNumber);
        if (named.size() < 2) continue;
        auto place = splitKeepingEmpty(named[1], kCurrentPageNumber);
        if (place.size() < 2) continue;
        DBManager::getSharedInstance().deleteDatabookmark(std::string(named[0]), int32Value(place[0]),
                                                          int32Value(place[1]));
        main.evaluatePageCall("bookmarks_after_delete()");
    }
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"pdf", &pdf},
        {"readerpdf", &readerpdf},
        {"inappnewstand", &inappnewstand},
        {"epubreaderotheurl", &epubreaderotheurl},
        {"epubreaderrrr", &epubreaderrrr},
        {"epubreaderrrrnewstand", &epubreaderrrrnewstand},
        {"epubreaderrrrnewstandopen", &epubreaderrrrnewstandopen},
        {"epubreader", &epubreader},
        {"bookmarkreader", &bookmarkreader},
        {"epubdatabase", &epubdatabase},
        {"databasedeletebookmark", &databasedeletebookmark},
    };
    return list;
}

}  // namespace tovimar::router::reading
