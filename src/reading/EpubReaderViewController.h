#pragma once
// The EPUB reader: shows an unpacked book one spine item at a time in a web
// view, laid out in pages one view wide (Pagination), with a contents button,
// text-size buttons, a night-mode switch, a bookmark button and Back. Swipes
// on the margin views turn pages, crossing into the next or previous item at
// the ends with a page curl. The reading position of each book (spine index
// under the book name, page in the item under the name and "###Check") is
// stored at every item load and page move.
//
// The caller makes it from a Launch and presents it; its view's load reads
// the book's container and package with the package parser, whose callbacks
// (on the parser's queue) hand the screen work to the main thread.
// A spine index that names no item (past the spine, an empty spine, an id the
// manifest lacks, an href that leaves the book) shows an empty page, and an
// item of no pages stays at page 0.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "reading/XMLHandler.h"

namespace tovimar {

class TableOfContentViewController;

// The side the reading screens choose their interface files by: the screen's
// width while the status bar is in landscape, else its height; with
// `heightAlways`, its height in either orientation. The first form measures
// this device.
double interfaceSide(bool heightAlways = false);
double interfaceSide(double screenWidth, double screenHeight, bool landscape, bool heightAlways);

// The interface file of the screen `base`: `base`_iPad on a tablet; on a
// phone by the measured side: 480 `base`_iP4, 667 `base`_ip6, 736
// `base`_ip6P, any other `base`.
std::string interfaceFileBySide(std::string_view base, double side, bool tablet);

class EpubReaderViewController : public platform::ui::ViewController,
                                 public XMLHandlerDelegate,
                                 public platform::ui::WebViewDelegate {
public:
    // What the opener gives the reader.
    struct Launch {
        std::string nibName;                            // one of the interface files interfaceFileBySide names
        std::string _strFileName;                       // the book name; its last element names the folder
        std::int64_t page_number = 0;                   // spine index to open
        std::int64_t CurrentSpinepage_number = 0;       // page to show once the item loaded; -1 none
        std::int64_t flagfornewstand = 0;               // 1: under Documents/newStandData
        std::int64_t starttocflag = 0;                  // 1: show the book; 0: close once read
        std::weak_ptr<platform::ui::WebView> ReadPage;  // the main web view, which hears Back
        std::string appName;                            // kept, not shown
    };

    explicit EpubReaderViewController(Launch launch);
    ~EpubReaderViewController() override;
    std::string className() const override { return "EpubReaderViewController"; }

    // The interface file's views: the title bar with its buttons and the
    // night-mode switch, the web view, and the two margin views over its edges.
    void loadView() override;
    // Opens the book: text size and night mode afresh, the web view set up,
    // the margin swipes, then the container and package read.
    void viewDidLoad() override;
    // Portrait only.
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override;

    // ---- actions of the interface file ----
    // Lays the table of contents over the page.
    void toc();
    // Text size down or up by 50 (percent), within 100 to 400; the item is
    // loaded again and returns to the page it showed.
    void MinusFont();
    void PlusFont();
    // Night colours on or off, by the switch.
    void nightMode();
    // Asks for a bookmark name, then stores the bookmark.
    void saveData();
    // "bookmarks_after_delete()" to the page, then the screen closes.
    void Back();

    // ---- operations ----
    // Loads the item at `_pageNumber` with a page curl (or the contents target
    // when `tocflag` is 1, without one) and stores the reading position.
    void loadPage();
    // Jumps to the spine item a contents entry points to (its fragment dropped).
    void tocReturn(const std::string& target);
    // Shows page `page` of the loaded item (held to its last page) and stores it.
    void gotoPageInCurrentSpine(std::int64_t page);
    // The left and right swipes of the margin views.
    void gotoNextPage();
    void gotoPrevPage();

    // ---- the web view's delegate ----
    // The item has loaded: the style sheet, the page count, the right page.
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;

    // ---- the package parser's delegate (on the parser's queue) ----
    void foundRootPath(const std::string& rootPath) override;
    void finishedParsing(std::shared_ptr<const EpubContent> content) override;

    // ---- what the reader shows ----
    // The spine index of the item shown, the page shown within it and its page count.
    std::int64_t itemIndex() const { return _pageNumber; }
    std::int64_t pageInItem() const { return currentPageInSpineIndex; }
    std::int64_t pagesInItem() const { return pagesInCurrentSpineCount; }
    // The page still to show once the item has loaded; -1 none.
    std::int64_t pendingPage() const { return CurrentSpinepage_number; }
    // The file of the item shown; empty for an empty page.
    const std::string& itemPath() const { return _pagesPath; }
    // The text size in percent, and whether night colours are on.
    std::int64_t textSize() const { return fontSizeD; }
    bool nightColours() const { return nightModevalue == 1; }
    // Whether the book is read from Documents/newStandData.
    bool readsNewsstandEdition() const { return flagfornewstand == 1; }
    // The views of the interface file: the page's web view and the night-mode switch.
    const std::shared_ptr<platform::ui::WebView>& webview() const { return _webview; }
    const std::shared_ptr<platform::ui::Switch>& nightModeSwitch() const { return nightModeSwitch_; }
    // The contents list while it lies over the page (the last one laid).
    const std::shared_ptr<TableOfContentViewController>& tableOfContents() const { return tableOfContents_; }

private:
    // ---- what the opener gave ----
    std::string _strFileName;
    std::int64_t page_number = 0;
    std::int64_t CurrentSpinepage_number = 0;
    std::int64_t flagfornewstand = 0;
    std::int64_t starttocflag = 0;
    std::weak_ptr<platform::ui::WebView> ReadPage;
    std::string appName;

    // ---- reading state ----
    std::int64_t _pageNumber = 0;
    std::int64_t currentPageInSpineIndex = 0;
    std::int64_t pagesInCurrentSpineCount = 0;
    std::int64_t next = 0;     // direction of the last move: 1 forward, 0 back
    std::int64_t flag = 0;     // 1: go to the last page after the coming load
    std::int64_t tocflag = 0;  // 1: the coming load is a contents jump
    std::string tocReturnString;
    std::int64_t fontSizeD = 100;
    std::int64_t nightModevalue = 0;
    std::string _rootPath;  // the package file's folder, ending with "/"
    std::shared_ptr<const EpubContent> _ePubContent;
    std::string _pagesPath;  // the item shown; empty for an empty page

    // ---- views of the interface file ----
    std::shared_ptr<platform::ui::WebView> _webview;
    std::shared_ptr<platform::ui::View> leftMargin, rightMargin;
    std::shared_ptr<platform::ui::Switch> nightModeSwitch_;
    // The bookmark alert's name field.
    std::shared_ptr<platform::ui::TextField> textField;
    std::shared_ptr<TableOfContentViewController> tableOfContents_;

    // Where the item at `_pageNumber` lies (file URL), or none.
    std::optional<std::filesystem::path> currentItem() const;
    // Loads the item into the web view, or an empty page when there is none.
    void loadItem(bool withCurl);
    // The number of spine entries (0 before the package is read).
    std::int64_t spineCount() const;
    void storePosition(std::int64_t pageInSpine) const;
    void evaluate(const platform::MarkedText& script);
    void addPageCurl();
    // A one-button message, its texts through the localisation lookup.
    void alert(const std::string& title, const std::string& message) const;
    void bookmarkAnswered(int button);

    std::unique_ptr<XMLHandler> _xmlHandler;
    std::filesystem::path bookFolder_;
    std::shared_ptr<platform::ui::View> titleBar_;
    std::shared_ptr<platform::ui::AlertView> bookmarkAlert_;
};

}  // namespace tovimar
