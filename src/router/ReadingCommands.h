#pragma once
// Handlers of the reading commands, which open the PDF and e-book screens of
// src/reading, unpack e-books, answer bookmarks and buy newsstand editions:
// `pdf`, `readerpdf`, `inappnewstand`, `epubreaderotheurl`, `epubreaderrrr`,
// `epubreaderrrrnewstand`, `epubreaderrrrnewstandopen`, `epubreader`,
// `bookmarkreader`, `epubdatabase`, `databasedeletebookmark`.
//
// The commands that open a screen parse it in a pure function of the command
// and plain inputs (the device's screen, the app's name, the stored reading
// positions); the handler adds the page web view and presents the screen. No
// value: the command does nothing.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "reading/EpubReaderViewController.h"
#include "reading/EreaderDriveViewController.h"
#include "reading/PageViewController.h"
#include "reading/ReadingPosition.h"
#include "router/CommandTable.h"

namespace tovimar::router::reading {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// The screen the reading screens choose their interface files by.
struct ReadingScreen {
    bool tablet = false;
    double width = 0;
    double height = 0;
    bool landscape = false;  // the status bar's orientation
};

// What the reader commands read besides the command.
struct ReaderInputs {
    ReadingScreen screen;
    std::string appName;  // the stored `appName`
    // Where the reader left a book (0, 0 for one never read).
    std::function<::tovimar::reading::ReadingPosition(const std::string& book)> storedPosition;
};

// `epubreader` ("BOOK:page_number:N"): spine item N from its first page; N of
// 0 (or no number) where the reader left the book; without ":page_number:" a
// reader with no book. The side is the screen's height in either orientation.
std::optional<EpubReaderViewController::Launch> parseEpubReader(const ParsedCommand& parsed,
                                                                const ReaderInputs& inputs);
// `bookmarkreader` ("BOOK:page_number:N:current_page_number:P"): page P of
// spine item N; without ":current_page_number:" item 0 from its first page.
std::optional<EpubReaderViewController::Launch> parseBookmarkReader(const ParsedCommand& parsed,
                                                                    const ReaderInputs& inputs);
// `epubreaderrrrnewstand` (the edition is field 1) and
// `epubreaderrrrnewstandopen` (the whole payload): the newsstand edition where
// the reader left it.
std::optional<EpubReaderViewController::Launch> parseNewsstandEdition(const ParsedCommand& parsed,
                                                                      const ReaderInputs& inputs);
std::optional<EpubReaderViewController::Launch> parseNewsstandEditionOpen(const ParsedCommand& parsed,
                                                                          const ReaderInputs& inputs);

// `readerpdf`: the path before the first "?", blank-decoded, under `appName`
// (the main screen's app name as the command leaves it).
std::optional<PageViewController::Launch> parseReaderPdf(const ParsedCommand& parsed, const std::string& appName);

// `epubreaderotheurl` ("URL$$$@@@unused$$$@@@TITLE"): the interface file by
// the screen's height.
std::optional<EreaderDriveViewController::Launch> parseRemoteDocument(const ParsedCommand& parsed, double screenHeight);

}  // namespace tovimar::router::reading
