/*
 * Runs the YouTube screen: it builds the player and table in code, loads the opener's video,
 * fetches list pages in the background and drives auto-play with timers. Playback is a chain: play
 * waits until the screen is in front and asks the player to play, and checkPlay sends it back to
 * play until the state is Playing. A repeating poll calls state, which on Ended loads the entry
 * after flag_ and schedules play again. Every timer and callback holds only a weak pointer and
 * checks closed_, and backButtonClicked sets closed_ and cancels timers and the fetch before
 * dismissing. The table shows the fetched entries plus one load-more row, whose tap fetches the
 * next page with the saved token.
 */
#include "feeds/Youtube/YouTubeViewController.h"

#include "feeds/FeedRequests.h"
#include "feeds/UnreadableFeed.h"
#include "feeds/Youtube/YouTubeTableViewCell.h"
#include "platform/services/Device.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::media::YouTubePlayerState;

namespace {

// In seconds: from loading a video to asking it to play, between play checks, and the poll
// intervals for auto-play from the opening and from a row tap.
constexpr double kPlayDelay = 4.0;
constexpr double kCheckDelay = 2.0;
constexpr double kOpeningPoll = 4.2;
constexpr double kRowTapPoll = 3.0;

// Turns the title's "%20" back into blanks; a "%" not followed by "20" is kept, and near the end
// the shorter tail simply fails to match, so "a%2" stays as it is.
std::string replaceEscapedBlanks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%20") == 0) {
            out += ' ';
            // Skips the "2" and "0"; the loop's ++i passes the last of the three.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

YouTubeViewController::YouTubeViewController(Launch launch)
    : ViewController(launch.nibName), launch_(std::move(launch)) {}

// Stops the timers and the page fetch when the screen goes away without Back.
YouTubeViewController::~YouTubeViewController() {
    timers_.cancelAll();
    fetch_.cancel();
}

std::shared_ptr<YouTubeViewController> YouTubeViewController::self() {
    // Needs the controller already held by a shared_ptr, so it is used from viewDidLoad on, never
    // from the constructor.
    return std::static_pointer_cast<YouTubeViewController>(shared_from_this());
}

const platform::media::YouTubePlayerVariables& YouTubeViewController::playerVars() {
    // A function-local static, so every load passes the same object without building it again.
    static const platform::media::YouTubePlayerVariables vars{
        {"controls", 1}, {"playsinline", 1},  {"autohide", 1}, {"showinfo", 0},
        {"origin", std::string("https://www.example.com")}, {"modestbranding", 1}, {"rel", 0},
    };
    return vars;
}

unsigned YouTubeViewController::supportedInterfaceOrientations() const { return orientation_mask::All; }

void YouTubeViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double W = root->bounds().width(), H = root->bounds().height();
    // A pad-sized device gets a taller player; the table below takes whatever height is left.
    const double playerHeight = platform::Device::current().isPad() ? 400 : 200;
    header_.views.bgImage = std::make_shared<ImageView>(Rect(0, 0, W, H));
    // Everything but the full-screen background image and the overlay starts at y 45, under the
    // title bar's band; e.g. H 480 with a 200 player puts the table at 245 with height 235.
    header_.views.bgColor = std::make_shared<View>(Rect(0, 45, W, H - 45));
    header_.views.themeView = std::make_shared<View>(Rect(0, 45, W, H - 45));
    header_.views.overlayView = std::make_shared<View>(Rect(0, 0, W, H - 45));
    header_.views.themeView->addSubview(header_.views.overlayView);
    ytView_ = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 45, W, playerHeight));
    songsListTableView_ = std::make_shared<TableView>(Rect(0, 45 + playerHeight, W, H - 45 - playerHeight));
    songsListTableView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    // Order sets stacking: the background image goes in first, at the back, and the table goes in
    // last, on top.
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(header_.views.bgImage), header_.views.bgColor, header_.views.themeView,
          std::static_pointer_cast<View>(ytView_), std::static_pointer_cast<View>(songsListTableView_)})
        root->addSubview(v);
}

void YouTubeViewController::viewDidLoad() {
    auto me = self();
    // The aliasing shared_ptrs share the controller's own ownership instead of owning the
    // base-class subobjects separately.
    songsListTableView_->dataSource = std::shared_ptr<TableViewDataSource>(me, static_cast<TableViewDataSource*>(this));
    songsListTableView_->setDelegate(std::shared_ptr<TableViewDelegate>(me, static_cast<TableViewDelegate*>(this)));

    // 1: the title bar over the layout's background.
    launch_.appName = replaceEscapedBlanks(launch_.appName);
    MenuHeaderTexts texts;
    texts.appName = launch_.appName;
    MenuHeaderActions actions;
    std::weak_ptr<YouTubeViewController> weak = me;
    // Weak capture, so the header's button does not keep the screen alive.
    actions.backButtonClicked = [weak] {
        if (auto s = weak.lock()) s->backButtonClicked();
    };
    header_.build(view(), texts, actions);

    // 2 and 3.
    entries_ = {};
    ytView_->delegate =
        std::shared_ptr<platform::media::YouTubePlayerViewDelegate>(me, static_cast<YouTubePlayerViewDelegate*>(this));
    // -1 until an opener id matches, which is what state starts from.
    flag_ = -1;
    // 4: every match loads the video again; the last decides the position.
    for (std::size_t i = 0; i < launch_.songsIndex.size(); ++i) {
        if (launch_.songsIndex[i] != launch_.videoID) continue;
        // The match's position becomes flag_, from which state moves on to the next fetched entry.
        flag_ = static_cast<int>(i);
        loadVideo(launch_.videoID);
    }
    // 5.
    if (launch_.listType.empty() || launch_.listType == "undefined") {
        // With no list type the position is 0 whatever the matches set, and the video is loaded
        // once more.
        flag_ = 0;
        loadVideo(launch_.videoID);
    }
    // 6.
    if (autoPlay()) {
        // Auto-play asks to play after 4 seconds and starts a 4.2-second poll that watches for the
        // end.
        schedule(kPlayDelay, &YouTubeViewController::play);
        startPoll(kOpeningPoll);
    }
    // 7.
    if (launch_.songsIndex.size() > 1 && launch_.listType.size() > 1) showMorePages();
}

void YouTubeViewController::loadVideo(const std::string& id) { ytView_->loadWithVideoId(id, playerVars()); }

// A one-shot timer that calls a member through its pointer; it is kept in timers_ so cancelAll can
// stop it, and it does nothing once the screen is gone or closed.
void YouTubeViewController::schedule(double seconds, void (YouTubeViewController::*step)()) {
    std::weak_ptr<YouTubeViewController> weak = self();
    timers_.add(platform::RunLoop::main().after(seconds, [weak, step] {
        if (auto s = weak.lock(); s && !s->closed_) ((*s).*step)();
    }));
}

// Repeating; each call adds a poll without stopping earlier ones, e.g. auto-play at the opening
// plus two row taps leaves 3 polls running.
void YouTubeViewController::startPoll(double interval) {
    std::weak_ptr<YouTubeViewController> weak = self();
    ++polls_;
    timers_.add(platform::RunLoop::main().every(interval, [weak] {
        if (auto s = weak.lock(); s && !s->closed_) s->state();
    }));
}

void YouTubeViewController::play() {
    // The player is asked to play only while the screen is in front: under a
    // screen that came over it the ask waits, and comes once the user is back
    // (the player itself pauses a playing video meanwhile).
    std::weak_ptr<YouTubeViewController> weak = self();
    whenInFront([weak] {
        auto s = weak.lock();
        // Checked again inside, because the wait may end after Back has reset ytView_.
        if (!s || s->closed_ || !s->ytView_) return;
        s->ytView_->playVideo();
        s->schedule(kCheckDelay, &YouTubeViewController::checkPlay);
    });
}

void YouTubeViewController::checkPlay() {
    // Not yet playing two seconds after the request goes back to play, which waits for the front
    // again; the loop ends once the state is Playing or the player is gone.
    if (!ytView_ || ytView_->playerState() == YouTubePlayerState::Playing) return;
    schedule(kCheckDelay, &YouTubeViewController::play);
}

void YouTubeViewController::state() {
    // Does nothing on each poll until the player reports Ended.
    if (!ytView_ || ytView_->playerState() != YouTubePlayerState::Ended) return;
    const auto count = static_cast<long>(entries_.videoIdArr.size());
    // At the last entry, or with none fetched, the player is stopped instead; e.g. 5 entries and
    // flag_ 4 give 5 >= 5, while flag_ -1 with entries moves on to 0.
    if (count == 0 || flag_ + 1L >= count) {
        ytView_->stopVideo();
        return;
    }
    ++flag_;
    loadVideo(entries_.videoIdArr[static_cast<std::size_t>(flag_)]);
    schedule(kPlayDelay, &YouTubeViewController::play);
}

void YouTubeViewController::backButtonClicked() {
    // Set first, so any callback still delivered finds the screen closed.
    closed_ = true;
    timers_.cancelAll();
    fetch_.cancel();
    if (ytView_) {
        ytView_->stopVideo();
        ytView_->removeFromSuperview();
        // With ytView_ reset, later steps find no player and return early.
        ytView_.reset();
    }
    dismissViewController(true);
}

void YouTubeViewController::didRotateFromInterfaceOrientation(platform::Orientation) {
    Rect b = view()->bounds();
    const double longer = std::max(b.width(), b.height()), shorter = std::min(b.width(), b.height());
    // The width is taken from the status bar orientation: the longer side of the bounds in
    // landscape and the shorter one in portrait.
    const double W = platform::isLandscape(platform::Device::current().statusBarOrientation()) ? longer : shorter;
    // Only the title bar parts the header built are resized; each may be null.
    if (header_.views.titlebar) header_.views.titlebar->setFrame(Rect(0, 0, W, 44));
    if (header_.views.titleImage) header_.views.titleImage->setFrame(Rect(0, 0, W, 44));
    if (header_.views.titleLabel) {
        header_.views.titleLabel->setFrame(Rect(0, 2, W, 40));
        header_.views.titleLabel->textAlignment = TextAlignment::Center;
    }
}

// ---- the list ----

void YouTubeViewController::showMorePages() { fetchPage(false); }

void YouTubeViewController::fetchPage(bool next) {
    // One page at a time: a tap on the load-more row while a page is on its
    // way asks nothing more.
    if (fetch_.active()) return;
    // Runs for each fetch and may rewrite launch_.channelId, so the stored id holds "%20" from the
    // first page on.
    auto query = youtube::selectQuery(launch_.listType, launch_.channelId, launch_.playlistAPI);
    if (query.kind == youtube::QueryKind::None) return;
    // A next page reuses the token of the last page read; the first page sends none.
    std::string url = youtube::queryUrl(feeds::youTubeUrl(), query, next ? nextPageDataStr : std::string(),
                                        feeds::youTubeSearchKey(), feeds::youTubePlaylistKey());
    // The screen and the player go on meanwhile; the page fills the list when it comes.
    std::weak_ptr<YouTubeViewController> weak = self();
    fetch_ = feeds::getLater(url, [weak](const feeds::FeedReply& reply) {
        if (auto s = weak.lock(); s && !s->closed_) s->pageArrived(reply);
    });
}

void YouTubeViewController::pageArrived(const feeds::FeedReply& reply) {
    const auto token = youtube::readReply(reply.body, launch_.listType, launch_.playlistAPI, entries_);
    // The token is replaced even when the reply fails, so an unreadable page clears it and the
    // load-more row goes away.
    nextPageDataStr = token.value_or(std::string());
    songsListTableView_->reloadData();
    // Only an ok reply whose body is a JSON object counts as success; entries from a parsable body
    // are kept either way.
    if (reply.ok() && token) return;
    // No page came, or none that could be read: the user is told which, once
    // nothing covers the screen.
    const bool answered = reply.answered;
    // Only the answered flag is captured, so the alert needs nothing from the screen when it
    // shows.
    whenInFront([answered] { feeds::sayFeedFailed(answered); });
}

int YouTubeViewController::numberOfRowsInSection(TableView&, int) {
    return youtube::rowCount(entries_.size(), nextPageDataStr);
}

std::optional<double> YouTubeViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    // The row just past the entries is the load-more row; every other row has the entry height.
    return static_cast<std::size_t>(path.row) == entries_.size() ? youtube::kLoadMoreRowHeight
                                                                 : youtube::kEntryRowHeight;
}

std::shared_ptr<TableViewCell> YouTubeViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    const double width = table.frame().width();
    const auto row = static_cast<std::size_t>(path.row);
    // Any row at or past the number of entries is treated as the load-more row.
    const bool loadMore = row >= entries_.size();
    // Separate reuse identifiers keep load-more cells and entry cells in their own pools, so an
    // entry cell never comes back with its thumbnail height zeroed.
    const std::string identifier = loadMore ? "moreCell" : "YouTubeTableViewCell";
    auto cell = std::dynamic_pointer_cast<YouTubeTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<YouTubeTableViewCell>(identifier, width);

    cell->loadMoreLabel->setHidden(!loadMore);
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(cell->songNameLabel), std::static_pointer_cast<View>(cell->songDescLabel),
          std::static_pointer_cast<View>(cell->dateLabel), std::static_pointer_cast<View>(cell->songsImageView),
          std::static_pointer_cast<View>(cell->shareImageView)})
        v->setHidden(loadMore);
    if (loadMore) {
        // Zeroing heightConst collapses the thumbnail in the load-more cell; nothing sets it back,
        // which is why the pools stay apart.
        if (auto c = cell->songsImageView->constraints().withIdentifier("heightConst")) c->setConstant(0);
        return cell;
    }
    cell->songNameLabel->text = entries_.dataArr[row];
    cell->songDescLabel->text = entries_.descArr[row];
    cell->dateLabel->text = youtube::dateText(entries_.dateArr[row]);
    ImageLoader::setImageWithURL(cell->songsImageView, entries_.imgURLArr[row]);
    return cell;
}

void YouTubeViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    // The load-more row asks for the next page; fetchPage ignores the tap while a page is already
    // on its way.
    if (row == entries_.size()) {
        fetchPage(true);
        return;
    }
    // Rows past the load-more row, and taps after Back has reset the player, are ignored.
    if (row > entries_.size() || !ytView_) return;
    // The tapped row becomes flag_, so state goes on from it when the video ends.
    flag_ = path.row;
    ytView_->stopVideo();
    loadVideo(entries_.videoIdArr[row]);
    schedule(kPlayDelay, &YouTubeViewController::play);
    // Auto-play adds one more poll with each tap, besides any already running.
    if (autoPlay()) startPoll(kRowTapPoll);
    table.deselectRowAtIndexPath(path, false);
}

}  // namespace tovimar
