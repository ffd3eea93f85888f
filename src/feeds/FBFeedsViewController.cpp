/*
 * Drives the page feed through a chain of requests. viewDidLoad builds the header, the page header
 * and the table, then asks for an app token. tokenArrived masks the token and calls parsefeed for
 * the first page. firstPageArrived fills dataArr_ and only then asks for the page information.
 * Tapping the load-more row asks the next-page link and appends its posts. Each request's handle
 * is kept so that Back and the destructor can cancel them, and every reply reaches the screen
 * through a weak pointer.
 */
#include "feeds/FBFeedsViewController.h"

#include "feeds/FBCustomTableViewCell.h"
#include "feeds/FeedRequests.h"
#include "feeds/PageFeed.h"
#include "feeds/UnreadableFeed.h"
#include "platform/net/RequestRecord.h"
#include "platform/net/Url.h"
#include "platform/ui/ImageLoader.h"

namespace tovimar {

using namespace platform::ui;

FBFeedsViewController::FBFeedsViewController(Launch launch) : launch_(std::move(launch)) {}

FBFeedsViewController::~FBFeedsViewController() { cancelRequests(); }

unsigned FBFeedsViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

std::string FBFeedsViewController::pageIdNow() const { return pagefeed::pageId(launch_.urlMain); }

void FBFeedsViewController::viewDidLoad() {
    auto me = std::static_pointer_cast<FBFeedsViewController>(shared_from_this());
    // Closures hold this weak pointer, so the header and the requests never keep the screen alive.
    std::weak_ptr<FBFeedsViewController> weak = me;

    // The background, the title bar and the back button.
    MenuHeaderTexts texts;
    texts.appName = launch_.appName;
    MenuHeaderActions actions;
    actions.backButtonClicked = [weak] {
        if (auto s = weak.lock()) s->backButtonClicked();
    };
    // The header's build sets VW and VH, which size the page header and the table below.
    header_.build(view(), texts, actions);

    buildPageHeader(header_.VW);

    // The table starts at y 125, just under the page header (45 + 80), and takes the rest of VH.
    feedsTableView_ = std::make_shared<TableView>(Rect(0, 125, header_.VW, header_.VH - 125), TableViewStyle::Plain);
    feedsTableView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    feedsTableView_->dataSource = std::shared_ptr<TableViewDataSource>(me, static_cast<TableViewDataSource*>(this));
    feedsTableView_->setDelegate(std::shared_ptr<TableViewDelegate>(me, static_cast<TableViewDelegate*>(this)));
    feedsTableView_->setBackgroundColor(Color::white());
    // Rows size themselves (automatic dimension); only the load-more row gets a fixed height, in
    // heightForRowAtIndexPath.
    feedsTableView_->estimatedRowHeight = 1000;
    feedsTableView_->rowHeight = kTableViewAutomaticDimension;
    view()->addSubview(feedsTableView_);
    // dataArr_ is an empty array before any reply, so the row count has an array to read.
    dataArr_ = nlohmann::json::array();

    obtainToken();
}

void FBFeedsViewController::buildPageHeader(double VW) {
    headingView = std::make_shared<View>(Rect(0, 45, VW, 80));
    headingView->setBackgroundColor(Color::white());
    imgProfile = std::make_shared<ImageView>(Rect(5, 52, 64, 64));
    nameProfileLabel_ = std::make_shared<Label>(Rect(73, 55, VW - 75, 21));
    nameProfileLabel_->font = Font::boldSystem(18);
    nameProfileLabel_->textColor = Color::black();
    separatorLine_ = std::make_shared<View>(Rect(0, 123, VW, 2));
    // The separator at y 123 covers the last 2 points of the 80-point heading view.
    separatorLine_->setBackgroundColor(Color::white(1.0 / 3.0));
    descProfileLabel_ = std::make_shared<Label>(Rect(73, 80, VW - 75, 21));
    descProfileLabel_->font = Font::boldSystem(16);
    descProfileLabel_->textColor = Color::black();
    likesLabel_ = std::make_shared<Label>(Rect(73, 100, VW - 75, 21));
    likesLabel_->font = Font::boldSystem(12);
    likesLabel_->textColor = Color::white(2.0 / 3.0);
    for (const std::shared_ptr<View>& v :
         {headingView, std::static_pointer_cast<View>(imgProfile), std::static_pointer_cast<View>(nameProfileLabel_),
          separatorLine_, std::static_pointer_cast<View>(descProfileLabel_),
          std::static_pointer_cast<View>(likesLabel_)})
        view()->addSubview(v);
}

void FBFeedsViewController::obtainToken() {
    // The handle is kept in token_ so cancelRequests can stop it.
    token_ = ask(pagefeed::tokenUrl(feeds::graphUrl(), feeds::graphAppId(), feeds::graphAppSecret()),
                 &FBFeedsViewController::tokenArrived);
}

platform::HttpClient::Handle FBFeedsViewController::ask(
    const std::string& url, void (FBFeedsViewController::*arrived)(const feeds::FeedReply&)) {
    // A reply that comes after the screen is gone finds the weak pointer empty and is dropped. The
    // member-function pointer lets this one helper serve all four replies.
    std::weak_ptr<FBFeedsViewController> weak = std::static_pointer_cast<FBFeedsViewController>(shared_from_this());
    return feeds::getLater(url, [weak, arrived](const feeds::FeedReply& reply) {
        if (auto s = weak.lock()) (s.get()->*arrived)(reply);
    });
}

void FBFeedsViewController::sayFailed(bool answered) {
    // The alert waits until nothing covers the screen. `answered` tells it whether the server
    // replied at all, which chooses between "could not be reached" and "could not be read".
    whenInFront([answered] { feeds::sayFeedFailed(answered); });
}

void FBFeedsViewController::tokenArrived(const feeds::FeedReply& reply) {
    auto token = pagefeed::tokenFromReply(reply.body);
    // Without a token nothing further is asked; the list stays empty, and the
    // user is told why.
    if (!token) return sayFailed(reply.answered);
    access_token = *token;
    // Both the token as received and its percent-decoded form are masked in the request record, so
    // either spelling is hidden. If decoding fails, only the raw form is masked.
    platform::maskInRequestRecord(access_token);
    if (auto plain = platform::percentDecodeUtf8(access_token)) platform::maskInRequestRecord(*plain);
    parsefeed();
}

void FBFeedsViewController::parsefeed() {
    const std::string base = feeds::graphUrl();
    const std::string pageId = pageIdNow();
    // No page to ask about: an empty list, and the user is told.
    if (pageId.empty()) return sayFailed(true);
    // The posts, then the page's header (one after the other, so the two
    // answers come in the same order every time).
    firstPage_ = ask(pagefeed::feedUrl(base, pageId, access_token), &FBFeedsViewController::firstPageArrived);
}

void FBFeedsViewController::firstPageArrived(const feeds::FeedReply& reply) {
    auto page = pagefeed::readFeedPage(reply.body);
    // The first page replaces the list rather than appending to it.
    dataArr_ = page.posts;
    // No next link leaves nextPageDataStr empty, and then loadNextPage asks nothing.
    nextPageDataStr = page.next;
    feedsTableView_->reloadData();
    // A first page that could not be had leaves the list empty, and says so;
    // the page's header is still asked for.
    if (!page.readable) sayFailed(reply.answered);
    pageInfo_ = ask(pagefeed::pageInfoUrl(feeds::graphUrl(), pageIdNow(), access_token),
                    &FBFeedsViewController::pageInfoArrived);
}

void FBFeedsViewController::pageInfoArrived(const feeds::FeedReply& reply) {
    auto info = pagefeed::readPageInfo(reply.body);
    // The picture address is built from the page id, not read from the reply.
    ImageLoader::setImageWithURL(imgProfile, pagefeed::pictureUrl(feeds::graphUrl(), pageIdNow()));
    nameProfileLabel_->text = info.name;
    descProfileLabel_->text = info.category;
    likesLabel_->text = pagefeed::likesText(info.likes);
}

void FBFeedsViewController::loadNextPage() {
    // One next page at a time: a tap while one is on its way asks nothing more.
    if (!nextPageDataStr || nextPage_.active()) return;
    // The link is escaped before the check, so the check sees the same string that is asked.
    const std::string link = platform::percentEscapeUrl(*nextPageDataStr);
    // The link carries the token: it is followed only to the Graph API itself.
    // A next page that cannot be had leaves the list as it was, and says so.
    if (!pagefeed::isFollowableNextLink(link, feeds::graphUrl())) return sayFailed(true);
    nextPage_ = ask(link, &FBFeedsViewController::nextPageArrived);
}

void FBFeedsViewController::nextPageArrived(const feeds::FeedReply& reply) {
    auto page = pagefeed::readFeedPage(reply.body);
    if (!page.readable) return sayFailed(reply.answered);
    // Posts are moved out of the new page onto the end of the list; a failed page changes nothing.
    for (auto& post : page.posts) dataArr_.push_back(std::move(post));
    nextPageDataStr = page.next;
    feedsTableView_->reloadData();
}

void FBFeedsViewController::cancelRequests() {
    // Cancels all four handles, whichever are still on their way.
    for (auto* request : {&token_, &firstPage_, &pageInfo_, &nextPage_}) request->cancel();
}

void FBFeedsViewController::backButtonClicked() {
    // A cancelled request's answer is never delivered: none comes after this.
    cancelRequests();
    dismissViewController(true);
}

// ---- the table ----

int FBFeedsViewController::numberOfRowsInSection(TableView&, int) { return pagefeed::rowCount(dataArr_); }

std::optional<double> FBFeedsViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    // The row one past the last post is the load-more row and gets a fixed height.
    if (static_cast<std::size_t>(path.row) == dataArr_.size()) return pagefeed::kLoadMoreRowHeight;
    return kTableViewAutomaticDimension;
}

std::optional<double> FBFeedsViewController::estimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return kTableViewAutomaticDimension;
}

std::shared_ptr<TableViewCell> FBFeedsViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    // Rows at or past the end of dataArr_ take the load-more layout.
    const bool loadMore = row >= dataArr_.size();
    const std::string identifier = loadMore ? "moreCell" : "FBCustomTableViewCell";
    const double width = table.frame().width();
    // A dequeued cell that is not an FBCustomTableViewCell fails the cast, and a new cell is made.
    auto cell = std::dynamic_pointer_cast<FBCustomTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<FBCustomTableViewCell>(identifier, width);

    // Every path sets every visibility and the picture height, so a cell of
    // either kind serves a row of the other.
    cell->loadMoreLabel->setHidden(!loadMore);
    cell->nameLabel->setHidden(loadMore);
    cell->descriptionsLabel->setHidden(loadMore);
    cell->imageV->setHidden(loadMore);
    cell->profilePicImgV->setHidden(loadMore);
    // The constraint is looked up again on each cell's own picture view. It may be absent, so
    // every use below is checked.
    heightConstraint = cell->imageV->constraints().withIdentifier("heightConst");
    if (loadMore) {
        // The load-more row collapses the picture to 0 and returns before any post data or layout.
        if (heightConstraint) heightConstraint->setConstant(0);
        return cell;
    }
    const auto& post = dataArr_[row];
    const std::string base = feeds::graphUrl();
    ImageLoader::setImageWithURL(cell->profilePicImgV, pagefeed::pictureUrl(base, pageIdNow()));
    cell->nameLabel->text = pagefeed::authorName(post);
    cell->descriptionsLabel->text = pagefeed::message(post);
    if (auto picture = pagefeed::postPicture(post)) {
        cell->imageV->setContentMode(ContentMode::ScaleAspectFit);
        if (heightConstraint) heightConstraint->setConstant(pagefeed::kPostPictureHeight);
        // The transparent image is shown while the post's picture loads.
        ImageLoader::setImageWithURL(cell->imageV, *picture, Image::named("transparent.png"));
    } else {
        // Cancels any load still running for the cell's previous row, so that picture cannot
        // arrive later in this row. The image and height are then cleared.
        ImageLoader::cancel(*cell->imageV);
        cell->imageV->setImage(std::nullopt);
        if (heightConstraint) heightConstraint->setConstant(0);
    }
    // Placed last, after the text and picture height are set for this row, at the table's width.
    cell->layoutContents(width);
    return cell;
}

void FBFeedsViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Only a tap on the load-more row asks for the next page. Every tapped row is deselected
    // without animation.
    if (static_cast<std::size_t>(path.row) == dataArr_.size()) loadNextPage();
    table.deselectRowAtIndexPath(path, false);
}

}  // namespace tovimar
