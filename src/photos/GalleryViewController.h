#pragma once
// The full-screen image gallery. This is the part other screens rely on: the
// plain initialiser, the setters a caller fills it through before presenting
// it, and a back button that closes it. Paging, zoom, captions, the likes bar,
// saving and sharing build on these fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class GalleryViewController : public platform::ui::ViewController {
public:
    GalleryViewController();
    std::string className() const override { return "GalleryViewController"; }

    // The start index (kept exactly as given) and a copy of the image list; the
    // caption, like and comment lists stay as they are.
    void setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images);
    // The start index and copies of the four parallel lists, in this order.
    void setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images,
                                     const std::vector<std::string>& captions,
                                     const std::vector<std::string>& likeCounts,
                                     const std::vector<std::string>& commentCounts);
    void setAppName(const std::string& name) { appName = name; }
    void setPhotoShare(const std::string& flag) { photoShare = flag; }

    void viewDidLoad() override;
    // Closes the screen, animated. Nothing is sent to the page.
    void backButtonClicked();

    // ---- fields ----
    std::vector<std::string> galleryImages;                // image locations
    std::optional<std::vector<std::string>> tagComment_;   // captions
    std::optional<std::vector<std::string>> likeCount;     // like counts as text
    std::optional<std::vector<std::string>> commentCount;  // comment counts as text
    std::int64_t clickedIndex = 0;                         // the start index as given
    std::string appName;                                   // the title
    std::optional<std::string> photoShare;                 // "Off": no saving or sharing

private:
    std::shared_ptr<platform::ui::Button> backButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};

}  // namespace tovimar
