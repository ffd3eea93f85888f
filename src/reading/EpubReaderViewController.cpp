/*
 * Control runs in one chain: viewDidLoad hands the container file to XMLHandler, foundRootPath
 * hands it the package, and finishedParsing keeps the parsed content and, on the main thread,
 * calls loadPage. loadPage loads an item through loadItem; webViewDidFinishLoad then lays it out
 * and counts its pages, and gotoPageInCurrentSpine scrolls to one. Requests made before a load
 * finishes wait in members that the finish consumes: `flag` asks for the item's last page, and
 * CurrentSpinepage_number asks for a given page (-1 none). Page moves and item loads write the
 * reading position through reading::storeSpineIndex and storePageInSpine.
 */
#include "reading/EpubReaderViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Window.h"
#include "reading/BookPaths.h"
#include "reading/DBManager.h"
#include "reading/Pagination.h"
#include "reading/ReadingPosition.h"
#include "reading/TableOfContentViewController.h"

namespace tovimar {

namespace fs = std::filesystem;
using namespace platform::ui;
using platform::localized;

// Measures this device and its status-bar orientation, then picks as the four-value form does.
double interfaceSide(bool heightAlways) {
    const platform::Device& device = platform::Device::current();
    return interfaceSide(device.screenWidth(), device.screenHeight(),
                         platform::isLandscape(device.statusBarOrientation()), heightAlways);
}

// Returns screenWidth only in landscape without heightAlways: (320, 568, true, false) gives 320,
// and (320, 568, true, true) gives 568.
double interfaceSide(double screenWidth, double screenHeight, bool landscape, bool heightAlways) {
    return landscape && !heightAlways ? screenWidth : screenHeight;
}

// A tablet wins over the side, and sides are compared exactly, so 568 or any other value gives the
// bare base. ("TableOfContentViewController", 667, false) gives
// "TableOfContentViewController_ip6".
std::string interfaceFileBySide(std::string_view base, double side, bool tablet) {
    std::string name(base);
    if (tablet) return name + "_iPad";
    if (side == 480) return name + "_iP4";
    if (side == 667) return name + "_ip6";
    if (side == 736) return name + "_ip6P";
    return name;
}

// Takes the opener's values by move; the reading state keeps its member defaults until viewDidLoad
// and finishedParsing set it.
EpubReaderViewController::EpubReaderViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      _strFileName(std::move(launch._strFileName)),
      page_number(launch.page_number),
      CurrentSpinepage_number(launch.CurrentSpinepage_number),
      flagfornewstand(launch.flagfornewstand),
      starttocflag(launch.starttocflag),
      ReadPage(std::move(launch.ReadPage)),
      appName(std::move(launch.appName)) {}

EpubReaderViewController::~EpubReaderViewController() = default;

unsigned EpubReaderViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

bool EpubReaderViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation o) const {
    return o == platform::Orientation::Portrait;
}

void EpubReaderViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // The interface file's name decides the tablet sizes: a 64-point title bar and 60-point
    // margins, else 44 and 30.
    const bool tablet = nibName().ends_with("_iPad");
    // y centres the 30-point buttons in the bar: (44 - 30) / 2 = 7 on a phone, 17 on a tablet.
    const double bar = tablet ? 64 : 44, margin = tablet ? 60 : 30, y = (bar - 30) / 2;

    titleBar_ = std::make_shared<View>(Rect(0, 0, w, bar));
    titleBar_->setBackgroundColor(Color::white(0.95));
    root->addSubview(titleBar_);
    // Each button calls its member through a weak pointer, so the button never keeps the reader
    // alive, and a tap after the reader is gone does nothing.
    auto button = [&](const std::string& title, const std::string& action, Rect frame,
                      void (EpubReaderViewController::*work)()) {
        auto b = Button::withType(ButtonType::System);
        b->setFrame(frame);
        b->setTitle(title);
        std::weak_ptr<ViewController> weak = weak_from_this();
        b->addTarget(action, [weak, work] {
            if (auto self = weak.lock()) (static_cast<EpubReaderViewController&>(*self).*work)();
        });
        titleBar_->addSubview(b);
    };
    button("Back", "Back", Rect(4, y, 48, 30), &EpubReaderViewController::Back);
    button("Contents", "toc:", Rect(56, y, 72, 30), &EpubReaderViewController::toc);
    button("A-", "MinusFont", Rect(132, y, 32, 30), &EpubReaderViewController::MinusFont);
    button("A+", "PlusFont", Rect(168, y, 32, 30), &EpubReaderViewController::PlusFont);
    nightModeSwitch_ = std::make_shared<Switch>(Rect(204, (bar - 31) / 2, 51, 31));
    nightModeSwitch_->setIdentifier("nightModeSwitch");
    std::weak_ptr<ViewController> weak = weak_from_this();
    nightModeSwitch_->addTarget(
        "nightMode:",
        [weak] {
            if (auto self = weak.lock()) static_cast<EpubReaderViewController&>(*self).nightMode();
        },
        ControlEvent::ValueChanged);
    titleBar_->addSubview(nightModeSwitch_);
    // Placed from the right edge: on a 320-wide view the Bookmark button starts at 252.
    button("Bookmark", "saveData:", Rect(w - 68, y, 64, 30), &EpubReaderViewController::saveData);

    _webview = std::make_shared<WebView>(Rect(0, bar, w, h - bar));
    _webview->setIdentifier("reader");
    root->addSubview(_webview);
    // The margins are added after the web view, so they lie above its edges and get the swipes;
    // they are clear so the page shows through.
    leftMargin = std::make_shared<View>(Rect(0, bar, margin, h - bar));
    rightMargin = std::make_shared<View>(Rect(w - margin, bar, margin, h - bar));
    for (const auto& m : {leftMargin, rightMargin}) {
        m->setBackgroundColor(Color::clear());
        root->addSubview(m);
    }
}

void EpubReaderViewController::viewDidLoad() {
    // Text size and night mode start at 100 and off at every view load, whatever was set before.
    fontSizeD = 100;
    nightModevalue = 0;

    _webview->setBackgroundColor(Color::clear());
    // The delegate pointer shares ownership of the reader while pointing at its WebViewDelegate
    // part.
    _webview->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), static_cast<WebViewDelegate*>(this)));
    _webview->scrollView().bounces = false;
    // Scrolling is off because pages move by script only; a finger scroll would leave the shown
    // page out of step with currentPageInSpineIndex.
    _webview->scrollView().scrollEnabled = false;
    _webview->setContentMode(ContentMode::ScaleAspectFit);

    std::weak_ptr<ViewController> weak = weak_from_this();
    for (const auto& margin : {leftMargin, rightMargin}) {
        // Each margin gets both swipes: left goes to the next page, right to the previous one.
        for (bool left : {true, false}) {
            auto swipe = std::make_shared<SwipeGestureRecognizer>();
            swipe->direction = left ? swipe_direction::Left : swipe_direction::Right;
            swipe->addTarget(left ? "gotoNextPage" : "gotoPrevPage", [weak, left](GestureRecognizer&) {
                auto self = weak.lock();
                if (!self) return;
                auto& reader = static_cast<EpubReaderViewController&>(*self);
                left ? reader.gotoNextPage() : reader.gotoPrevPage();
            });
            margin->addGestureRecognizer(swipe);
        }
    }

    auto folder = reading::bookFolder(_strFileName, flagfornewstand == 1);
    auto container = folder ? reading::insideFolder(*folder, "META-INF/container.xml") : std::nullopt;
    std::error_code ec;
    // Without a container file the parser never starts, so no content is ever set; bookFolder_ is
    // set only after this check passes.
    if (!container || !fs::is_regular_file(*container, ec)) {
        alert("Error", "Root File not Valid");
        return;
    }
    bookFolder_ = *folder;
    _xmlHandler = std::make_unique<XMLHandler>();
    _xmlHandler->delegate = this;
    // The parser calls foundRootPath when it finds the package path in the container.
    _xmlHandler->parseXMLFileAt(container->string());
}

// ---- the package parser's callbacks, on its queue: paths and content only;
// screen work goes to the main thread ----

void EpubReaderViewController::foundRootPath(const std::string& rootPath) {
    // When the package exists, the same parser reads it next and ends in finishedParsing.
    if (auto package = reading::existingPackage(bookFolder_, rootPath, _rootPath)) {
        _xmlHandler->parseXMLFileAt(package->string());
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The alert changes the screen, so it goes to the main thread, and it is shown only if the
    // reader still lives.
    platform::dispatchMain([weak] {
        if (auto self = weak.lock()) static_cast<EpubReaderViewController&>(*self).alert("Error", "OPF File not found");
    });
}

void EpubReaderViewController::finishedParsing(std::shared_ptr<const EpubContent> content) {
    // The content and the opening spine index are set here on the parser's queue, before the
    // main-thread block that reads them is queued.
    _ePubContent = std::move(content);
    _pageNumber = page_number;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // A starttocflag of 0 means the book is only read: the reader closes once parsing ends instead
    // of showing a page.
    bool show = starttocflag != 0;
    platform::dispatchMain([weak, show] {
        auto self = weak.lock();
        if (!self) return;
        if (show)
            static_cast<EpubReaderViewController&>(*self).loadPage();
        else
            self->dismissWhenInFront(true);
    });
}

// ---- loading items ----

std::optional<fs::path> EpubReaderViewController::currentItem() const {
    // There is no item before the package is parsed.
    if (!_ePubContent) return std::nullopt;
    return reading::itemPath(*_ePubContent, bookFolder_, _rootPath, _pageNumber);
}

std::int64_t EpubReaderViewController::spineCount() const {
    return _ePubContent && _ePubContent->_spine ? static_cast<std::int64_t>(_ePubContent->_spine->size()) : 0;
}

void EpubReaderViewController::loadItem(bool withCurl) {
    auto item = currentItem();
    // _pagesPath is set before the load so webViewDidFinishLoad can tell the empty page from an
    // item.
    _pagesPath = item ? item->string() : "";
    if (withCurl) addPageCurl();
    // No item there: an empty page rather than whatever was shown before.
    _webview->loadRequest(item ? URLRequest::withUrl(platform::Url::fileUrl(_pagesPath))
                               : URLRequest::withString("about:blank"));
}

void EpubReaderViewController::loadPage() {
    // A contents jump: the target's spine index replaces _pageNumber, which stays as it was when
    // the target names no spine item. The item opens at page 0 without a curl.
    if (tocflag == 1) {
        tocflag = 0;
        if (_ePubContent)
            if (auto index = reading::spineIndexForTarget(*_ePubContent, bookFolder_, _rootPath, tocReturnString))
                _pageNumber = *index;
        currentPageInSpineIndex = 0;
        loadItem(false);
        storePosition(0);
        return;
    }
    // A page move: a curl, and the page index as it stands is stored; a later
    // gotoPageInCurrentSpine stores the page actually shown.
    loadItem(true);
    storePosition(currentPageInSpineIndex);
}

void EpubReaderViewController::storePosition(std::int64_t pageInSpine) const {
    reading::storeSpineIndex(_strFileName, _pageNumber);
    reading::storePageInSpine(_strFileName, pageInSpine);
}

void EpubReaderViewController::tocReturn(const std::string& target) {
    // The flag is set before loadPage, which reads and clears it.
    tocflag = 1;
    tocReturnString = reading::withoutFragment(target);
    loadPage();
}

// ---- pagination ----

void EpubReaderViewController::webViewDidFinishLoad(WebView& webView) {
    if (&webView != _webview.get()) return;
    if (_pagesPath.empty()) {
        // The empty page has nothing to lay out: no pages, and nothing pending.
        pagesInCurrentSpineCount = 0;
        currentPageInSpineIndex = 0;
        CurrentSpinepage_number = -1;
        flag = 0;
        return;
    }
    const Rect frame = webView.frame();
    // The layout scripts take the frame's size, the text size and night mode, so a text size or
    // night mode set before a load applies here.
    for (const auto& script : reading::paginationScripts(frame.width(), frame.height(), fontSizeD, nightModevalue == 1))
        evaluate(script);
    // The page count comes from the laid-out scroll width measured against the view's width.
    pagesInCurrentSpineCount = reading::pageCountFromScrollWidth(
        webView.stringByEvaluatingJavaScriptFromString(std::string(reading::kScrollWidthScript)),
        webView.bounds().width());
    // A backward move into this item asked for its last page: asking for the page count is held to
    // the last page, so 5 pages gives page 4.
    if (flag == 1) gotoPageInCurrentSpine(pagesInCurrentSpineCount);
    // A pending page (the opening page, or the page shown before a text-size change) is shown
    // next. It is cleared only after the move, so gotoPageInCurrentSpine adds no curl for it.
    if (CurrentSpinepage_number >= 0) {
        currentPageInSpineIndex = CurrentSpinepage_number;
        gotoPageInCurrentSpine(CurrentSpinepage_number);
        CurrentSpinepage_number = -1;
    }
}

void EpubReaderViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    platform::debugLog("reader: the item did not load: %s", error.description.c_str());
}

void EpubReaderViewController::gotoPageInCurrentSpine(std::int64_t page) {
    // Callers set currentPageInSpineIndex to the page first; only out-of-range pages are corrected
    // here, and the value stored is currentPageInSpineIndex, not `page`.
    if (page >= pagesInCurrentSpineCount) {
        // Held to the last page; an item of no pages stays at page 0.
        page = std::max<std::int64_t>(pagesInCurrentSpineCount - 1, 0);
        currentPageInSpineIndex = page;
    }
    if (page < 0) page = currentPageInSpineIndex = 0;
    auto scripts = reading::pageScrollScripts(page, _webview->bounds().width());
    // No curl while a pending page is being restored.
    if (CurrentSpinepage_number < 0) addPageCurl();
    for (const auto& script : scripts) evaluate(script);
    // Any last-page request is spent once a page is shown.
    flag = 0;
    reading::storePageInSpine(_strFileName, currentPageInSpineIndex);
}

void EpubReaderViewController::gotoNextPage() {
    // With 3 pages, page 1 moves to 2; at page 2 the test (2 + 1 < 3) fails and the next item
    // opens at page 0. At the last item's last page nothing happens.
    if (currentPageInSpineIndex + 1 < pagesInCurrentSpineCount) {
        next = 1;
        ++currentPageInSpineIndex;
        gotoPageInCurrentSpine(currentPageInSpineIndex);
    } else if (_pageNumber < spineCount() - 1) {
        currentPageInSpineIndex = 0;
        next = 1;
        flag = 0;
        ++_pageNumber;
        loadPage();
    }
}

void EpubReaderViewController::gotoPrevPage() {
    // At page 0 the previous item loads with flag set, so its load ends on its last page; at the
    // first item nothing happens.
    if (currentPageInSpineIndex - 1 < 0) {
        if (_pageNumber > 0) {
            next = 0;
            --_pageNumber;
            flag = 1;
            loadPage();
        }
        return;
    }
    next = 0;
    --currentPageInSpineIndex;
    gotoPageInCurrentSpine(currentPageInSpineIndex);
}

void EpubReaderViewController::addPageCurl() {
    // The curl direction follows the last move: forward when next is 1.
    _webview->layer().addAnimation(reading::pageCurl(next == 1), reading::kPageCurlKey);
}

void EpubReaderViewController::evaluate(const platform::MarkedText& script) {
    // The script's result is not used.
    _webview->stringByEvaluatingJavaScriptFromString(script);
}

// ---- the buttons ----

void EpubReaderViewController::toc() {
    TableOfContentViewController::Launch launch;
    // The contents list is chosen by this device's side, and it is given the book's paths, the NCX
    // and nav hrefs once parsed, and the reader itself to call back.
    launch.nibName =
        interfaceFileBySide("TableOfContentViewController", interfaceSide(), platform::Device::current().isPad());
    launch.ReadPage = ReadPage;
    launch.pathRoot = _rootPath;
    launch.bookFolder = bookFolder_;
    if (_ePubContent) {
        launch.ncxDocument = _ePubContent->_ncx;
        launch.navDocument = _ePubContent->_nav;
    }
    launch._strFileName = _strFileName;
    launch.test = std::static_pointer_cast<EpubReaderViewController>(shared_from_this());
    auto list = std::make_shared<TableOfContentViewController>(std::move(launch));
    auto listView = list->view();
    // Full screen height, whatever the reader's own bounds.
    listView->setFrame(Rect(0, 0, listView->frame().width(), Screen::mainBounds().height()));
    view()->addSubview(listView);
    // Kept here so the list lives while it lies over the page; a new list replaces the last one.
    tableOfContents_ = list;
}

void EpubReaderViewController::MinusFont() {
    // Steps of 50 within 100 to 400: 150 goes to 100, and at 100 nothing happens.
    if (fontSizeD <= 100) return;
    fontSizeD -= 50;
    // The reload returns to the page shown, through the pending page that webViewDidFinishLoad
    // consumes.
    CurrentSpinepage_number = currentPageInSpineIndex;
    loadItem(false);
}

void EpubReaderViewController::PlusFont() {
    if (fontSizeD >= 400) return;
    fontSizeD += 50;
    CurrentSpinepage_number = currentPageInSpineIndex;
    loadItem(false);
}

void EpubReaderViewController::nightMode() {
    // A missing switch reads as off.
    bool on = nightModeSwitch_ && nightModeSwitch_->on;
    view()->setBackgroundColor(on ? Color::black() : Color::white());
    // Kept so that later item loads are laid out in the same colours.
    nightModevalue = on ? 1 : 0;
    for (const auto& script : reading::nightModeScripts(on)) evaluate(script);
}

void EpubReaderViewController::saveData() {
    bookmarkAlert_ = AlertView::make(localized("Bookmark"), localized("Please enter bookmark name"), {},
                                     localized("Cancel"), {localized("Ok")});
    bookmarkAlert_->setStyle(AlertViewStyle::PlainTextInput);
    textField = bookmarkAlert_->textFieldAtIndex(0);
    textField->placeholder = localized("Enter bookmark name");
    textField->keyboardType = 0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The alert reaches the reader through a weak pointer, so an answer after the reader is gone
    // is dropped.
    bookmarkAlert_->onClick = [weak](int button) {
        if (auto self = weak.lock()) static_cast<EpubReaderViewController&>(*self).bookmarkAnswered(button);
    };
    bookmarkAlert_->show();
}

void EpubReaderViewController::bookmarkAnswered(int button) {
    // The cancel test needs the alert, so it comes before the alert is released.
    bool cancelled = bookmarkAlert_ && button == bookmarkAlert_->cancelButtonIndex();
    bookmarkAlert_.reset();
    // A cancel, a missing field or an empty name stores nothing and shows nothing.
    if (cancelled || !textField || textField->text.empty()) return;
    using Saved = DBManager::Saved;
    // The bookmark holds the spine index, the book name, the typed name and the page within the
    // item.
    const Saved saved = DBManager::getSharedInstance().saveBookmark(_pageNumber, _strFileName, textField->text,
                                                                    currentPageInSpineIndex);
    // A bookmark the store could not take is said so; "already exist" only
    // for one that does.
    const char* said = saved == Saved::Stored   ? "Bookmarked Successfully"
                       : saved == Saved::Exists ? "Bookmark already exist"
                                                : "Bookmark could not be saved";
    AlertView::make(localized(said), "", {}, localized("OK"))->show();
}

void EpubReaderViewController::Back() {
    // The main web view is told only if it still exists; the reader closes either way.
    if (auto page = ReadPage.lock()) page->stringByEvaluatingJavaScriptFromString("bookmarks_after_delete()");
    dismissViewController(true);
}

void EpubReaderViewController::alert(const std::string& title, const std::string& message) const {
    // Both texts go through the localisation lookup, so keys such as "Root File not Valid" are
    // looked up rather than shown as written.
    AlertView::make(localized(title), localized(message), {}, localized("OK"))->show();
}

}  // namespace tovimar
