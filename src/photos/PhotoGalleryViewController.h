#pragma once
// The thumbnail grid: the pictures of a comma-separated list of image URLs as
// 70 x 70 tiles under a title bar "PHOTO GALLERY", downloaded one after
// another in list order. Once every picture has arrived the tiles take
// touches, and a tap opens the image gallery at that picture. A failed
// download stops the queue; the grid then never completes. Nothing of the app
// creates the grid: a layout that instantiates it makes it from the three
// inputs of its Launch.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

namespace photos {
class ImageFetch;
}  // namespace photos

class PhotoGalleryViewController : public platform::ui::ViewController,
                                   public platform::ui::CollectionViewDataSource,
                                   public platform::ui::CollectionViewDelegate {
public:
    // What the layout gives the grid (none of it set: nothing to download).
    struct Launch {
        std::optional<std::string> thumbUrlInfo;  // the thumbnail URLs; not used further
        std::optional<std::string> PicUrlInfo;    // the picture URLs joined by ","
        std::optional<std::string> layoutInfo;    // the page layout name; "bottom" matters at Back
        // Called at Back under the "bottom" layout: the gallery plugin's
        // `callBackFromController`, as the layout that makes the grid wires it.
        std::function<void()> callBackFromController;
    };

    explicit PhotoGalleryViewController(Launch launch);
    std::string className() const override { return "PhotoGalleryViewController"; }

    // The collection view with the grid's layout is the screen's view.
    void loadView() override;
    // Title bar, back button and title; the first download starts.
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;
    void backButtonClicked();
    // Starts the download of the queue entry at m_currentDownloadingURLIndex.
    void downloadfile();

    // Data source and delegate of the collection view.
    int numberOfItemsInSection(platform::ui::CollectionView& view, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> cellForItemAtIndexPath(
        platform::ui::CollectionView& view, const platform::ui::IndexPath& path) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView& view, const platform::ui::IndexPath& path) override;

    // ---- what the grid shows ----
    // The download queue, the pictures arrived so far, the queue entry under
    // way, and whether every picture has arrived (tiles take touches only then).
    const std::vector<std::string>& downloadQueue() const { return array; }
    const std::vector<platform::ui::Image>& downloadedPictures() const { return downloadedImage; }
    std::size_t downloadIndex() const { return m_currentDownloadingURLIndex; }
    bool isComplete() const { return m_bIsComplete; }
    // The spinner while no picture has arrived, the title bar and its title, the grid.
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return m_pIndicator; }
    const std::shared_ptr<platform::ui::View>& titleBar() const { return titlebar; }
    const std::shared_ptr<platform::ui::Label>& title() const { return titleLabel; }
    const std::shared_ptr<platform::ui::CollectionView>& grid() const { return collectionView; }

private:
    std::optional<std::string> thumbUrlInfo, PicUrlInfo, layoutInfo;
    std::function<void()> callBackFromController;
    std::vector<std::string> imageUrlForPic;
    std::vector<std::string> array;  // the download queue
    std::vector<platform::ui::Image> downloadedImage;
    std::size_t m_currentDownloadingURLIndex = 0;
    std::size_t m_currentBufferIndex = 0;  // bytes received over all downloads
    bool m_bIsComplete = false;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_pIndicator;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> backButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::CollectionView> collectionView;

    // A download ended: the body (possibly empty), or none when it failed.
    void downloadEnded(const std::optional<std::string>& body);
    std::shared_ptr<photos::ImageFetch> fetch_;
};

}  // namespace tovimar
