#include "feeds/Youtube/YouTubeViewController.h"

#include "feeds/FeedRequests.h"
#include "feeds/Youtube/YouTubeTableViewCell.h"
#include "platform/services/Device.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::media::YouTubePlayerState;

namespace {

constexpr double kPlayDelay = 4.0;
constexpr double kCheckDelay = 2.0;
constexpr double kOpeningPoll = 4.2;
constexpr double kRowTapPoll = 3.0;

std::string replaceEscapedBlanks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

YouTubeViewController::YouTubeViewController(std::string nibName) : ViewController(std::move(nibName)) {}

YouTubeViewController::~YouTubeViewController() { timers_.cancelAll(); }

std::shared_ptr<YouTubeViewController> YouTubeViewController::self() {
    return std::static_pointer_cast<YouTubeViewController>(shared_from_this());
}

const platform::media::YouTubePlayerVariables& YouTubeViewController::playerVars() {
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
    const double playerHeight = platform::Device::current().isPad() ? 400 : 200;
    header.views.bgImage = std::make_shared<ImageView>(Rect(0, 0, W, H));
    header.views.bgColor = std::make_shared<View>(Rect(0, 45, W, H - 45));
    header.views.themeView = std::make_shared<View>(Rect(0, 45, W, H - 45));
    header.views.overlayView = std::make_shared<View>(Rect(0, 0, W, H - 45));
    header.views.themeView->addSubview(header.views.overlayView);
    ytView = std::make_shared<platform::media::YouTubePlayerView>(Rect(0, 45, W, playerHeight));
    songsListTableView = std::make_shared<TableView>(Rect(0, 45 + playerHeight, W, H - 45 - playerHeight));
    songsListTableView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(header.views.bgImage), header.views.bgColor, header.views.themeView,
          std::static_pointer_cast<View>(ytView), std::static_pointer_cast<View>(songsListTableView)})
        root->addSubview(v);
}

void YouTubeViewController::viewDidLoad() {
    auto me = self();
    songsListTableView->dataSource = std::shared_ptr<TableViewDataSource>(me, static_cast<TableViewDataSource*>(this));
    songsListTableView->setDelegate(std::shared_ptr<TableViewDelegate>(me, static_cast<TableViewDelegate*>(this)));

    // 1: the title bar over the layout's background.
    appName = replaceEscapedBlanks(appName);
    MenuHeaderTexts texts;
    texts.appName = appName;
    MenuHeaderActions actions;
    std::weak_ptr<YouTubeViewController> weak = me;
    actions.backButtonClicked = [weak] {
        if (auto s = weak.lock()) s->backButtonClicked();
    };
    header.build(view(), texts, actions);

    // 2 and 3.
    entries = {};
    ytView->delegate =
        std::shared_ptr<platform::media::YouTubePlayerViewDelegate>(me, static_cast<YouTubePlayerViewDelegate*>(this));
    flag = -1;
    // 4: every match loads the video again; the last decides the position.
    for (std::size_t i = 0; i < songsIndex.size(); ++i) {
        if (songsIndex[i] != videoID) continue;
        flag = static_cast<int>(i);
        loadVideo(videoID);
    }
    // 5.
    if (listType.empty() || listType == "undefined") {
        flag = 0;
        loadVideo(videoID);
    }
    // 6.
    if (autoPlay()) {
        schedule(kPlayDelay, &YouTubeViewController::play);
        startPoll(kOpeningPoll);
    }
    // 7.
    if (songsIndex.size() > 1 && listType.size() > 1) showMorePages();
}

void YouTubeViewController::loadVideo(const std::string& id) { ytView->loadWithVideoId(id, playerVars()); }

void YouTubeViewController::schedule(double seconds, void (YouTubeViewController::*step)()) {
    std::weak_ptr<YouTubeViewController> weak = self();
    timers_.add(platform::RunLoop::main().after(seconds, [weak, step] {
        if (auto s = weak.lock(); s && !s->closed_) ((*s).*step)();
    }));
}

void YouTubeViewController::startPoll(double interval) {
    std::weak_ptr<YouTubeViewController> weak = self();
    ++polls_;
    timers_.add(platform::RunLoop::main().every(interval, [weak] {
        if (auto s = weak.lock(); s && !s->closed_) s->state();
    }));
}

void YouTubeViewController::play() {
    if (!ytView) return;
    ytView->playVideo();
    schedule(kCheckDelay, &YouTubeViewController::checkPlay);
}

void YouTubeViewController::checkPlay() {
    if (!ytView || ytView->playerState() == YouTubePlayerState::Playing) return;
    schedule(kCheckDelay, &YouTubeViewController::play);
}

void YouTubeViewController::state() {
    if (!ytView || ytView->playerState() != YouTubePlayerState::Ended) return;
    const auto count = static_cast<long>(entries.videoIdArr.size());
    if (count == 0 || flag + 1L >= count) {
        ytView->stopVideo();
        return;
    }
    ++flag;
    loadVideo(entries.videoIdArr[static_cast<std::size_t>(flag)]);
    schedule(kPlayDelay, &YouTubeViewController::play);
}

void YouTubeViewController::backButtonClicked() {
    closed_ = true;
    timers_.cancelAll();
    if (ytView) {
        ytView->stopVideo();
        ytView->removeFromSuperview();
        ytView.reset();
    }
    dismissViewController(true);
}

void YouTubeViewController::didRotateFromInterfaceOrientation(platform::Orientation) {
    Rect b = view()->bounds();
    const double longer = std::max(b.width(), b.height()), shorter = std::min(b.width(), b.height());
    const double W = platform::isLandscape(platform::Device::current().statusBarOrientation()) ? longer : shorter;
    if (header.views.titlebar) header.views.titlebar->setFrame(Rect(0, 0, W, 44));
    if (header.views.titleImage) header.views.titleImage->setFrame(Rect(0, 0, W, 44));
    if (header.views.titleLabel) {
        header.views.titleLabel->setFrame(Rect(0, 2, W, 40));
        header.views.titleLabel->textAlignment = TextAlignment::Center;
    }
}

// ---- the list ----

void YouTubeViewController::showMorePages() { fetchPage(false); }

void YouTubeViewController::fetchPage(bool next) {
    auto query = youtube::selectQuery(listType, channelId, playlistAPI);
    if (query.kind == youtube::QueryKind::None) return;
    std::string url = youtube::queryUrl(feeds::youTubeUrl(), query, next ? nextPageDataStr : std::string(),
                                        feeds::youTubeSearchKey(), feeds::youTubePlaylistKey());
    nextPageDataStr = youtube::readReply(feeds::blockingGet(url), listType, playlistAPI, entries);
    songsListTableView->reloadData();
}

int YouTubeViewController::numberOfRowsInSection(TableView&, int) {
    return youtube::rowCount(entries.size(), nextPageDataStr);
}

std::optional<double> YouTubeViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    return static_cast<std::size_t>(path.row) == entries.size() ? youtube::kLoadMoreRowHeight
                                                                 : youtube::kEntryRowHeight;
}

std::shared_ptr<TableViewCell> YouTubeViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    const double width = table.frame().width();
    const auto row = static_cast<std::size_t>(path.row);
    const bool loadMore = row >= entries.size();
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
        if (auto c = cell->songsImageView->constraints().withIdentifier("heightConst")) c->setConstant(0);
        return cell;
    }
    cell->songNameLabel->text = entries.dataArr[row];
    cell->songDescLabel->text = entries.descArr[row];
    cell->dateLabel->text = youtube::dateText(entries.dateArr[row]);
    ImageLoader::setImageWithURL(cell->songsImageView, entries.imgURLArr[row]);
    return cell;
}

void YouTubeViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (row == entries.size()) {
        fetchPage(true);
        return;
    }
    if (row > entries.size() || !ytView) return;
    flag = path.row;
    ytView->stopVideo();
    loadVideo(entries.videoIdArr[row]);
    schedule(kPlayDelay, &YouTubeViewController::play);
    if (autoPlay()) startPoll(kRowTapPoll);
    table.deselectRowAtIndexPath(path, false);
}

}  // namespace tovimar
