// The handlers of the reading commands: the PDF book of the bundle and one at a
// path, a remote document, the unpacking of downloaded e-books, the EPUB reader
// opened at its stored position, a spine item or a bookmark, the bookmark list
// and its deletions, and the purchase of a newsstand edition. Every value that
// reaches the page goes through the page-call builder.

#include "router/ReadingCommands.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/IntegerValue.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Window.h"
#include "reading/DBManager.h"
#include "reading/NewstandViewController.h"
#include "reading/PDF.h"
#include "reading/unzipepubcustom.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::reading {

namespace {

namespace books = ::tovimar::reading;

constexpr std::string_view kPageNumber = ":page_number:";
constexpr std::string_view kCurrentPageNumber = ":current_page_number:";

void screenView(const char* name) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(name));
}

// The reader on `book`, at `spine` with `page` pending, for a screen measured
// with `heightAlways` or not.
EpubReaderViewController::Launch readerLaunch(const ReaderInputs& inputs, bool heightAlways, std::string book,
                                              std::int64_t spine, std::int64_t page, bool newsstand) {
    const ReadingScreen& screen = inputs.screen;
    EpubReaderViewController::Launch launch;
    launch.nibName =
        interfaceFileBySide("EpubReaderViewController",
                            interfaceSide(screen.width, screen.height, screen.landscape, heightAlways), screen.tablet);
    launch._strFileName = std::move(book);
    launch.page_number = spine;
    launch.CurrentSpinepage_number = page;
    launch.flagfornewstand = newsstand ? 1 : 0;
    launch.starttocflag = 1;
    launch.appName = inputs.appName;
    return launch;
}

books::ReadingPosition storedPosition(const ReaderInputs& inputs, const std::string& book) {
    return inputs.storedPosition ? inputs.storedPosition(book) : books::ReadingPosition{};
}

// A newsstand edition where the reader left it.
EpubReaderViewController::Launch editionLaunch(const ReaderInputs& inputs, const std::string& book) {
    auto position = storedPosition(inputs, book);
    return readerLaunch(inputs, false, book, position.spineIndex, position.pageInSpine, true);
}

// What the reader commands read of the app and the device.
ReaderInputs readerInputs() {
    const platform::Device& device = platform::Device::current();
    return {{device.isPad(), device.screenWidth(), device.screenHeight(),
             platform::isLandscape(device.statusBarOrientation())},
            platform::UserDefaults::standard().stringForKey("appName").value_or(""),
            [](const std::string& book) { return books::storedReadingPosition(book); }};
}

// The reader of `launch`, answering the page web view, presented animated.
void presentReader(CommandContext& main, std::optional<EpubReaderViewController::Launch> launch) {
    if (!launch) return;
    launch->ReadPage = main.webView();
    main.present(std::make_shared<EpubReaderViewController>(std::move(*launch)), true);
}

// ---- PDF books and the remote document ----

void pdf(CommandContext& main, const CommandRequest&) {
    auto screen = std::make_shared<PDF>(PDF::Launch{"PDF"});
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::FlipHorizontal;
    main.present(screen, true);
}

void readerpdf(CommandContext& main, const CommandRequest& command) {
    screenView("PDF Reader Screen");
    // Before the configuration was first read there is no app name: the last one stays.
    if (auto name = platform::UserDefaults::standard().stringForKey("appName")) main.setM_pAppName(*name);
    auto launch = parseReaderPdf(command.parsed, main.configuration().m_pAppName);
    if (!launch) return;
    main.present(std::make_shared<PageViewController>(std::move(*launch)), true);
}

void epubreaderotheurl(CommandContext& main, const CommandRequest& command) {
    auto launch = parseRemoteDocument(command.parsed, platform::ui::Screen::mainBounds().height());
    if (!launch) return;
    main.present(std::make_shared<EreaderDriveViewController>(std::move(*launch)), true);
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
    presentReader(main, parseNewsstandEdition(command.parsed, readerInputs()));
}

void epubreaderrrrnewstandopen(CommandContext& main, const CommandRequest& command) {
    screenView("Ereader Screen");
    presentReader(main, parseNewsstandEditionOpen(command.parsed, readerInputs()));
}

void epubreader(CommandContext& main, const CommandRequest& command) {
    presentReader(main, parseEpubReader(command.parsed, readerInputs()));
}

void bookmarkreader(CommandContext& main, const CommandRequest& command) {
    presentReader(main, parseBookmarkReader(command.parsed, readerInputs()));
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

// Entries "BOOK:page_number:N:current_page_number:P" joined by "@$@$"; the
// well-formed ones are deleted together, and each is answered with
// "bookmarks_after_delete()".
void databasedeletebookmark(CommandContext& main, const CommandRequest& command) {
    std::string_view payload = command.payload();
    // The payload starts with the colon after the command's name, which is no
    // part of the first book's name.
    if (payload.starts_with(':')) payload.remove_prefix(1);
    std::vector<DBManager::Place> places;
    for (std::string_view entry : splitKeepingEmpty(payload, "@$@$")) {
        auto named = splitKeepingEmpty(entry, kPageNumber);
        if (named.size() < 2) continue;
        auto place = splitKeepingEmpty(named[1], kCurrentPageNumber);
        if (place.size() < 2) continue;
        places.push_back({std::string(named[0]), int32Value(place[0]), int32Value(place[1])});
    }
    if (places.empty()) return;
    DBManager::getSharedInstance().deleteDatabookmarks(places);
    for (std::size_t i = 0; i < places.size(); ++i) main.evaluatePageCall("bookmarks_after_delete()");
}

}  // namespace

// ---- the pure parses ----

std::optional<EpubReaderViewController::Launch> parseEpubReader(const ParsedCommand& parsed,
                                                                const ReaderInputs& inputs) {
    const auto& fields = parsed.fields;
    if (fields.size() < 2) return readerLaunch(inputs, true, "", 0, 0, false);
    std::int64_t spine = integerValue(fields[1]), page = 0;
    if (spine == 0) {
        auto position = storedPosition(inputs, fields[0]);
        spine = position.spineIndex;
        page = position.pageInSpine;
    }
    return readerLaunch(inputs, true, fields[0], spine, page, false);
}

std::optional<EpubReaderViewController::Launch> parseBookmarkReader(const ParsedCommand& parsed,
                                                                    const ReaderInputs& inputs) {
    const auto& fields = parsed.fields;
    if (fields.size() < 2) return std::nullopt;
    std::int64_t spine = 0, page = 0;
    auto place = splitKeepingEmpty(fields[1], kCurrentPageNumber);
    if (place.size() >= 2) {
        spine = integerValue(place[0]);
        page = integerValue(place[1]);
    }
    return readerLaunch(inputs, false, fields[0], spine, page, false);
}

std::optional<EpubReaderViewController::Launch> parseNewsstandEdition(const ParsedCommand& parsed,
                                                                      const ReaderInputs& inputs) {
    if (parsed.fields.size() < 2) return std::nullopt;
    return editionLaunch(inputs, parsed.fields[1]);
}

std::optional<EpubReaderViewController::Launch> parseNewsstandEditionOpen(const ParsedCommand& parsed,
                                                                          const ReaderInputs& inputs) {
    return editionLaunch(inputs, parsed.payload);
}

std::optional<PageViewController::Launch> parseReaderPdf(const ParsedCommand& parsed, const std::string& appName) {
    if (parsed.fields.empty()) return std::nullopt;
    return PageViewController::Launch{blankDecoded(parsed.fields[0]), appName};
}

std::optional<EreaderDriveViewController::Launch> parseRemoteDocument(const ParsedCommand& parsed,
                                                                      double screenHeight) {
    if (parsed.fields.size() < 3) return std::nullopt;
    return EreaderDriveViewController::Launch{EreaderDriveViewController::interfaceFileForHeight(screenHeight),
                                              parsed.fields[0], parsed.fields[2]};
}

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
