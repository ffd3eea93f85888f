#include "photos/GalleryViewController.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

GalleryViewController::GalleryViewController() = default;

void GalleryViewController::setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images) {
    clickedIndex = index;
    galleryImages = images;
}

void GalleryViewController::setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images,
                                                        const std::vector<std::string>& captions,
                                                        const std::vector<std::string>& likeCounts,
                                                        const std::vector<std::string>& commentCounts) {
    clickedIndex = index;
    galleryImages = images;
    tagComment_ = captions;
    likeCount = likeCounts;
    commentCount = commentCounts;
}

void GalleryViewController::viewDidLoad() {
    auto root = view();
    double w = root->bounds().width();
    root->setBackgroundColor(Color::black());
    titleLabel_ = std::make_shared<Label>(Rect(50, 0, w - 100, 50));
    titleLabel_->text = appName;
    titleLabel_->textColor = Color::white();
    titleLabel_->textAlignment = TextAlignment::Center;
    titleLabel_->font = Font::system(20);
    root->addSubview(titleLabel_);
    backButton_ = Button::withType(ButtonType::Custom);
    backButton_->setFrame(Rect(0, 0, 40, 50));
    backButton_->setBackgroundImage(Image::named("back1.png"));
    backButton_->addTarget("backButtonClicked", [this] { backButtonClicked(); });
    root->addSubview(backButton_);
}

void GalleryViewController::backButtonClicked() { dismissViewController(true); }

}  // namespace tovimar
