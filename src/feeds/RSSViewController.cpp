/*
 * One feed's list screen, which must be owned by a shared_ptr because self() and loadView call
 * shared_from_this. loadView builds the bar and the table, and viewDidLoad makes this object the
 * table's data source and delegate and the parser's delegate, then starts the parser and a
 * spinner. The parser's reports fill parsedItems, and finishing or failing copies a sorted
 * snapshot into itemsToDisplay, which alone drives the table. refresh clears the items and parses
 * again while the table is dimmed. Back dismisses the screen and then calls into the opener's
 * page.
 */
#include "feeds/RSSViewController.h"

#include "common/ArabicFrame.h"
#include "common/PageCall.h"
#include "feeds/CustomTableViewCell.h"
#include "feeds/DetailRSSViewController.h"
#include "feeds/FeedTitleBar.h"
#include "feeds/RSSRules.h"
#include "feeds/UnreadableFeed.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"

namespace tovimar {

using namespace platform::ui;

namespace {
constexpr double kRowHeight = 89;
constexpr double kBarHeight = 44;
}  // namespace

RSSViewController::RSSViewController(Launch launch) : ViewController(launch.nibName), launch_(std::move(launch)) {}

RSSViewController::~RSSViewController() {
    // Drops the parser's reference to this controller before the controller is destroyed.
    if (feedParser) feedParser->delegate.reset();
}

std::shared_ptr<RSSViewController> RSSViewController::self() {
    // Valid only once the controller is owned by a shared_ptr; before that, shared_from_this
    // throws std::bad_weak_ptr.
    return std::static_pointer_cast<RSSViewController>(shared_from_this());
}

unsigned RSSViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

const std::string& RSSViewController::screenTitle() const { return title; }

void RSSViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double W = root->bounds().width(), H = root->bounds().height();
    // A weak capture, so the bar's Back action does not keep the controller alive.
    std::weak_ptr<RSSViewController> weak = std::static_pointer_cast<RSSViewController>(shared_from_this());
    auto bar = makeFeedTitleBar(W, [weak] {
        if (auto s = weak.lock()) s->backAction();
    });
    titleBar = bar.bar;
    headingLabel_ = bar.heading;
    backBtn_ = bar.back;
    // The table starts below the 44-point bar and fills the rest of the height: a 375×667 root
    // puts it at y 44 with height 623.
    tableView_ = std::make_shared<TableView>(Rect(0, kBarHeight, W, H - kBarHeight));
    tableView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    root->addSubview(titleBar);
    root->addSubview(tableView_);
}

void RSSViewController::viewDidLoad() {
    auto me = self();
    // Both lists are emptied, so a repeated viewDidLoad starts from nothing.
    parsedItems.clear();
    itemsToDisplay.clear();
    // Aliasing shared_ptrs share ownership with `me` but point at the interface base, so the table
    // holds the controller itself.
    tableView_->dataSource = std::shared_ptr<TableViewDataSource>(me, static_cast<TableViewDataSource*>(this));
    tableView_->setDelegate(std::shared_ptr<TableViewDelegate>(me, static_cast<TableViewDelegate*>(this)));

    std::weak_ptr<RSSViewController> weak = me;
    navigationItem().rightBarButtonItem = std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Refresh,
        [weak] {
            if (auto s = weak.lock()) s->refresh();
        },
        "refresh");

    const double W = view()->bounds().width(), H = view()->bounds().height();
    configureTitleBar(W);

    feedParser = platform::FeedParser::create(launch_.feedURL);
    feedParser->delegate = std::shared_ptr<platform::FeedParserDelegate>(me, static_cast<platform::FeedParserDelegate*>(this));
    // The parse type is set before parse(). Every result then arrives through the delegate methods
    // below.
    feedParser->feedParseType = platform::FeedParseType::Full;
    feedParser->parse();

    // A 40-point square centred on the view: W 320 and H 568 place it at (140, 264).
    activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    activityIndicator->setFrame(Rect(W / 2 - 20, H / 2 - 20, 40, 40));
    view()->addSubview(activityIndicator);
    activityIndicator->startAnimating();
}

void RSSViewController::configureTitleBar(double width) {
    auto& defaults = platform::UserDefaults::standard();
    // Any value other than "image", including none, keeps the text heading showing appName.
    if (defaults.stringForKey("barType").value_or("") != "image") {
        headingLabel_->text = launch_.appName;
        return;
    }
    // In image mode the image view covers the bar, and Back moves into it. Interaction is enabled
    // on the image view so taps still reach Back.
    headingLabel_->setHidden(true);
    titleImageView = std::make_shared<ImageView>(Rect(0, 0, width, kBarHeight));
    titleImageView->setUserInteractionEnabled(true);
    view()->addSubview(titleImageView);
    titleImageView->addSubview(backBtn_);
    std::weak_ptr<ImageView> weakImage = titleImageView;
    // The address comes from the defaults ("" when absent). With a weak capture, a closed screen
    // is not kept alive, and when no image arrives the image view stays empty.
    ImageLoader::fetchImage(defaults.stringForKey("iphonecustomportraitheaderimage").value_or(""),
                            [weakImage](const std::optional<Image>& image, const std::optional<Error>&) {
                                auto v = weakImage.lock();
                                if (!v || !image) return;
                                v->setImage(image);
                                v->setBackgroundColor(Color::black());
                            });
}

void RSSViewController::viewWillAppear(bool) {
    // Mirrored for right-to-left once; an article closing shows the screen again unchanged.
    if (mirrored_) return;
    mirrored_ = true;
    // Only Back and the table are mirrored, each against its own superview; the centred heading
    // needs no mirroring.
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(backBtn_), std::static_pointer_cast<View>(tableView_)})
        if (auto* super = v->superview()) v->setFrame(ArabicFrame::setSupportArabic(v->frame(), super->frame()));
}

// ---- parser reports ----

void RSSViewController::feedParserDidStart(platform::FeedParser&) { platform::debugLog("Started Parsing"); }

void RSSViewController::didParseFeedInfo(platform::FeedParser&, const platform::FeedInfo& info) {
    // A feed without a title leaves the title empty.
    title = info.title.value_or("");
}

void RSSViewController::didParseFeedItem(platform::FeedParser&, const std::shared_ptr<platform::FeedItem>& item) {
    // Null items are skipped. Arrival order is kept, so the sort can break ties by it.
    if (item) parsedItems.push_back(item);
}

void RSSViewController::feedParserDidFinish(platform::FeedParser&) {
    updateTableWithParsedItems();
    if (activityIndicator) activityIndicator->stopAnimating();
}

void RSSViewController::didFailWithError(platform::FeedParser&, const Error& error) {
    if (activityIndicator) activityIndicator->stopAnimating();
    // "Failed" is set only when nothing was parsed. Items parsed before the failure are still
    // shown by the update below.
    if (parsedItems.empty()) title = "Failed";
    // The title shows only in a navigation container, which this screen never
    // has: every failure, before the first item as after it, is told by an
    // alert rather than by an empty list alone, which says whether the feed's
    // server could not be reached (nothing came back) or what it answered
    // could not be read (an error status, an answer past its cap, a document
    // that is no feed or breaks off).
    const bool answered = error.code != platform::feed_error::ConnectionFailed;
    whenInFront([answered] { feeds::sayFeedFailed(answered); });
    updateTableWithParsedItems();
}

void RSSViewController::updateTableWithParsedItems() {
    // The snapshot is sorted again from scratch each time. Setting interaction and alpha also
    // undoes refresh's dimming.
    itemsToDisplay = rss::sortedForDisplay(parsedItems);
    tableView_->setUserInteractionEnabled(true);
    tableView_->setAlpha(1.0);
    tableView_->reloadData();
}

// ---- the table ----

int RSSViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(itemsToDisplay.size()); }

std::optional<double> RSSViewController::heightForRowAtIndexPath(TableView&, const IndexPath&) { return kRowHeight; }

std::shared_ptr<TableViewCell> RSSViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(table.dequeueReusableCell("Cell"));
    const double width = view()->bounds().width();
    // The dynamic cast turns a reused cell of another type into null, so a new cell is built with
    // the layout for the current width.
    if (!cell) cell = std::make_shared<CustomTableViewCell>(rss::cellNibName(width), width);
    // A cell that went text-only lost its layout; it gets it back for this row.
    if (cell->textOnly) cell->restoreLayout();

    auto content = cell->contentView();
    content->setBackgroundColor(Color::white());
    cell->_subView->layer().cornerRadius = 5;
    content->layer().cornerRadius = 5;

    // A row outside itemsToDisplay gets the styled cell back with whatever texts it last held.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= itemsToDisplay.size()) return cell;
    const platform::FeedItem& item = *itemsToDisplay[static_cast<std::size_t>(path.row)];
    std::string titleText = rss::titleText(item);
    std::string subtitle = rss::subtitleText(item);
    cell->_descLabel->text = titleText;
    cell->_dateLabel->text = subtitle;

    auto thumbnail = rss::thumbnailRule(item.content.value_or(""));
    // imgSrc holds only the address of the most recently built row.
    imgSrc.clear();
    switch (thumbnail.kind) {
        case rss::Thumbnail::Kind::Address:
            imgSrc = thumbnail.address;
            loadImageInBGThreadOfImageview(cell->_imgView, imgSrc);
            break;
        case rss::Thumbnail::Kind::Refused:
            break;  // the layout stays, and so does the picture it had
        case rss::Thumbnail::Kind::None:
            textOnlyLayout(*cell, titleText, subtitle);
            break;
    }
    return cell;
}

void RSSViewController::textOnlyLayout(CustomTableViewCell& cell, const std::string& titleText,
                                       const std::string& subtitle) {
    auto content = cell.contentView();
    while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();
    cell.textOnly = true;
    content->layer().borderColor = Color::black();
    content->layer().borderWidth = 2;
    // The labels sit relative to the content frame: with y 0 and width 300, the title is
    // (10,25,280,20) and the subtitle (10,50,280,20).
    const double Y = content->frame().y(), CW = content->frame().width();
    auto titleLabel = std::make_shared<Label>(Rect(10, Y + 25, CW - 20, 20));
    titleLabel->font = Font::named("helveticaneue", 16);
    titleLabel->text = titleText;
    auto subtitleLabel = std::make_shared<Label>(Rect(10, titleLabel->frame().y() + 25, CW - 20, 20));
    subtitleLabel->font = Font::named("helveticaneue", 12);
    subtitleLabel->numberOfLines = 2;
    subtitleLabel->text = subtitle;
    content->addSubview(titleLabel);
    content->addSubview(subtitleLabel);
}

void RSSViewController::loadImageInBGThreadOfImageview(const std::shared_ptr<ImageView>& imageView,
                                                       const std::string& url) {
    // The placeholder at once; the picture (http or https, with the loader's
    // time-out and size cap) replaces it when it arrives.
    ImageLoader::setImageWithURL(imageView, url, Image::named("placeHolder.png"));
}

void RSSViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < itemsToDisplay.size()) {
        auto item = itemsToDisplay[static_cast<std::size_t>(path.row)];
        // Only web addresses open; a link of any other kind counts as none.
        if (item->link && rss::isArticleLink(*item->link)) {
            // The thumbnail is worked out again here. The article gets an address only for
            // Address; Refused and None both give "".
            auto thumbnail = rss::thumbnailRule(item->content.value_or(""));
            DetailRSSViewController::Launch article;
            article.imgSrc = thumbnail.kind == rss::Thumbnail::Kind::Address ? thumbnail.address : "";
            article.headerStr = rss::titleText(*item);
            article.item = item;
            article.appName = launch_.appName;
            article.feedURL = *item->link;
            // The article is presented over this screen, and its feedURL is the item's link.
            presentViewController(std::make_shared<DetailRSSViewController>(std::move(article)), true);
        }
    }
    // The row is deselected on every tap, including taps on rows with no link and rows out of
    // range.
    table.deselectRowAtIndexPath(path, true);
}

// ---- actions ----

void RSSViewController::refresh() {
    if (!feedParser) return;  // the view has not loaded
    // itemsToDisplay is left alone, so the old rows stay visible, dimmed and untappable, until
    // finishing or failing calls updateTableWithParsedItems. stopParsing comes before parse so
    // that any run in progress is ended first.
    title = "Refreshing...";
    parsedItems.clear();
    feedParser->stopParsing();
    feedParser->parse();
    tableView_->setUserInteractionEnabled(false);
    tableView_->setAlpha(0.3);
}

void RSSViewController::backAction() {
    // The page is locked before the dismissal so that it is still held for the call. An absent or
    // expired page skips the call.
    auto page = launch_.page.lock();
    dismissViewController(true);
    if (page) page->stringByEvaluatingJavaScriptFromString(pageCall("firstPageCall('%@');", std::string("true")));
}

}  // namespace tovimar
