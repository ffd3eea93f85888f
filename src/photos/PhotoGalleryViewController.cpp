/*
 * Downloads a comma-separated list of picture URLs one at a time and shows each arrived picture as
 * a tile in a collection view. viewDidLoad builds the title bar on the collection view, splits
 * PicUrlInfo into the queue and calls downloadfile. Each finished fetch lands in downloadEnded,
 * which stores the decoded picture, starts the next entry and reloads the grid. Once as many
 * pictures as URLs have arrived, m_bIsComplete turns on and tiles take touches. A tap presents a
 * GalleryViewController over the whole queue at that tile's index.
 */
#include "photos/PhotoGalleryViewController.h"

#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "photos/Cell.h"
#include "photos/CollectionViewLayout.h"
#include "photos/GalleryViewController.h"
#include "photos/ImageFetch.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

bool isTabletModel() {
    const std::string& model = platform::Device::current().model();
    // Only these two model names count as a tablet; they choose the title bar sizes and the
    // gallery's nib name.
    return model == "iPad" || model == "iPad Simulator";
}

}  // namespace

PhotoGalleryViewController::PhotoGalleryViewController(Launch launch)
    : thumbUrlInfo(std::move(launch.thumbUrlInfo)),
      PicUrlInfo(std::move(launch.PicUrlInfo)),
      layoutInfo(std::move(launch.layoutInfo)),
      callBackFromController(std::move(launch.callBackFromController)) {}

unsigned PhotoGalleryViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void PhotoGalleryViewController::loadView() {
    collectionView = std::make_shared<CollectionView>(Screen::mainBounds(), std::make_shared<CollectionViewLayout>());
    // Aliasing pointers: they share the controller's ownership while pointing at its data-source
    // and delegate bases.
    collectionView->dataSource =
        std::shared_ptr<CollectionViewDataSource>(shared_from_this(), static_cast<CollectionViewDataSource*>(this));
    collectionView->setDelegate(
        std::shared_ptr<CollectionViewDelegate>(shared_from_this(), static_cast<CollectionViewDelegate*>(this)));
    setView(collectionView);
}

void PhotoGalleryViewController::viewDidLoad() {
    collectionView->setBackgroundColor(Color::white(0.25));
    collectionView->registerCellFactory(Cell::kReuseIdentifier, [] { return std::make_shared<Cell>(); });
    m_bIsComplete = false;

    const bool tablet = isTabletModel();
    // On a tablet the bar is a fixed 768 x 51; elsewhere it is the screen's width and 44 points
    // high.
    titlebar = std::make_shared<View>(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, Screen::mainBounds().width(), 44));
    backButton = Button::withType(ButtonType::Custom);
    backButton->setFrame(tablet ? Rect(9, 9, 16, 30) : Rect(6, 9, 16, 30));
    backButton->setBackgroundImage(Image::named("back1.png"));
    // The button holds the screen weakly, so a tap after the screen is gone does nothing.
    std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
    backButton->addTarget("backButtonClicked", [weak] {
        if (auto self = std::static_pointer_cast<PhotoGalleryViewController>(weak.lock())) self->backButtonClicked();
    });
    titleLabel = std::make_shared<Label>(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 150, 35));
    titleLabel->text = "PHOTO GALLERY";
    titleLabel->textColor = Color::white();
    titleLabel->setBackgroundColor(Color::clear());
    // On the collection view itself, so they scroll with the tiles.
    collectionView->addSubview(titlebar);
    collectionView->addSubview(backButton);

    if (PicUrlInfo) imageUrlForPic = platform::splitFields(*PicUrlInfo, ",");
    downloadedImage.clear();
    array = imageUrlForPic;
    m_currentDownloadingURLIndex = 0;
    m_currentBufferIndex = 0;
    // An empty list starts no download, so downloadEnded never runs and m_bIsComplete stays false.
    if (!array.empty()) downloadfile();

    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titlebar->bounds();
    // Inserted at index 0, so the gradient lies under everything else the bar's layer draws.
    titlebar->layer().insertSublayer(gradient, 0);
    collectionView->addSubview(titleLabel);
    // The back button is mirrored for right-to-left layouts against the collection view's frame.
    backButton->setFrame(ArabicFrame::setSupportArabic(backButton->frame(), collectionView->frame()));
}

void PhotoGalleryViewController::downloadfile() {
    if (m_currentDownloadingURLIndex >= array.size()) return;
    std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
    // The callback holds the grid weakly; if the grid is gone when a fetch ends, the result is
    // dropped.
    fetch_ = photos::ImageFetch::start(array[m_currentDownloadingURLIndex], [weak](const auto& body) {
        if (auto self = std::static_pointer_cast<PhotoGalleryViewController>(weak.lock())) self->downloadEnded(body);
    });
    // start gives none for an address that is not http or https. No downloadEnded follows, so the
    // queue stops at this entry.
    if (!fetch_) platform::debugLog("photo grid: no connection for picture %zu", m_currentDownloadingURLIndex);
}

void PhotoGalleryViewController::downloadEnded(const std::optional<std::string>& body) {
    // Cleared before downloadfile replaces it with the next entry's fetch.
    fetch_.reset();
    if (!body) return;  // the queue stops here; the grid stays incomplete
    m_currentBufferIndex += body->size();
    // An empty body, or one that does not decode, adds no picture, but the queue still moves on to
    // the next entry.
    if (!body->empty())
        if (auto picture = Image::fromData(*body)) downloadedImage.push_back(*picture);
    ++m_currentDownloadingURLIndex;
    if (m_currentDownloadingURLIndex < array.size()) downloadfile();
    // Example with three URLs that all decode: after the third, the index is 3, so no new fetch
    // starts; 3 pictures equal 3 URLs, so the spinner stops and the grid completes.
    if (downloadedImage.size() == imageUrlForPic.size()) {
        if (m_pIndicator) m_pIndicator->stopAnimating();
        m_bIsComplete = true;
    }
    // Reloading on each arrival shows tiles as they come, and after completion it re-creates the
    // cells as touchable.
    collectionView->reloadData();
}

int PhotoGalleryViewController::numberOfItemsInSection(CollectionView& view, int) {
    // Each time the count is asked while no picture has arrived, the old spinner is removed and a
    // fresh one is centred, so only one shows.
    if (downloadedImage.empty()) {
        if (m_pIndicator) m_pIndicator->removeFromSuperview();
        m_pIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
        m_pIndicator->setCenter({view.frame().midX(), view.frame().midY()});
        view.addSubview(m_pIndicator);
        m_pIndicator->startAnimating();
    }
    return static_cast<int>(downloadedImage.size());
}

std::shared_ptr<CollectionViewCell> PhotoGalleryViewController::cellForItemAtIndexPath(CollectionView& view,
                                                                                       const IndexPath& path) {
    auto cell = view.dequeueReusableCell(Cell::kReuseIdentifier, path);
    if (!cell) return nullptr;
    auto index = static_cast<std::size_t>(path.item());
    // Guarded, so an item past the arrived pictures keeps an empty background.
    if (index < downloadedImage.size()) cell->setBackgroundView(std::make_shared<ImageView>(downloadedImage[index]));
    // Tiles take touches only once every picture has arrived.
    cell->setUserInteractionEnabled(m_bIsComplete);
    return cell;
}

void PhotoGalleryViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) {
    GalleryViewController::Launch launch;
    // The gallery gets the whole download queue, starting at the tapped tile's index.
    launch.nibName = isTabletModel() ? "GalleryViewController_iPad" : "GalleryViewController";
    launch.clickedIndex = path.item();
    launch.galleryImages = array;
    auto gallery = std::make_shared<GalleryViewController>(std::move(launch));
    gallery->modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    presentViewController(gallery, true);
}

void PhotoGalleryViewController::backButtonClicked() {
    // The callback runs before the dismissal, and only under the "bottom" layout when one was
    // given.
    if (layoutInfo == "bottom" && callBackFromController) callBackFromController();
    dismissViewController(true);
}

}  // namespace tovimar
