/*
 * Builds the page-feed row in code and estimates its height. textHeight guesses how many 18-point
 * lines the post text wraps into from its length. layoutContents sizes the text label to that
 * height and moves the picture below it. fittingHeight adds the fixed top, the gaps and the
 * picture's height, or gives 40 for the load-more row.
 */
#include "feeds/FBCustomTableViewCell.h"

#include <algorithm>

namespace tovimar {

using namespace platform::ui;

namespace {
constexpr double kTextTop = 30;
constexpr double kLineHeight = 18;
constexpr double kCharactersPerPoint = 0.16;  // about one character of the 14-point text per 6 points
}  // namespace

FBCustomTableViewCell::FBCustomTableViewCell(std::string reuseIdentifier, double width)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(Rect(0, 0, width, 160));
    profilePicImgV = std::make_shared<ImageView>(Rect(8, 8, 40, 40));
    profilePicImgV->layer().cornerRadius = 20;
    nameLabel = std::make_shared<Label>(Rect(56, 8, width - 64, 20));
    nameLabel->font = Font::boldSystem(15);
    descriptionsLabel = std::make_shared<Label>(Rect(56, kTextTop, width - 64, kLineHeight));
    descriptionsLabel->font = Font::system(14);
    descriptionsLabel->numberOfLines = 0;
    // The picture starts one text line below the text top plus an 8-point gap, at y 56. Its
    // "heightConst" constraint starts at 120.
    imageV = std::make_shared<ConstrainedImageView>(Rect(8, kTextTop + kLineHeight + 8, width - 16, 120));
    imageV->addConstraint(LayoutConstraint::height("heightConst", 120));
    loadMoreLabel = std::make_shared<Label>(Rect(0, 0, width, 40));
    loadMoreLabel->text = "Load more";
    loadMoreLabel->textAlignment = TextAlignment::Center;
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(profilePicImgV), std::static_pointer_cast<View>(nameLabel),
          std::static_pointer_cast<View>(descriptionsLabel), std::static_pointer_cast<View>(imageV),
          std::static_pointer_cast<View>(loadMoreLabel)})
        contentView()->addSubview(v);
    setOutlet("nameLabel", nameLabel);
    setOutlet("descriptionsLabel", descriptionsLabel);
    setOutlet("imageV", imageV);
    setOutlet("profilePicImgV", profilePicImgV);
    setOutlet("loadMoreLabel", loadMoreLabel);
}

double FBCustomTableViewCell::textHeight(double width) const {
    // Both clamps keep perLine at least 1, so a very narrow width never divides by zero.
    const double textWidth = std::max(1.0, width - 64);
    // Worked example: width 320 gives a text width of 256 and 40 per line (40.96 truncated). 100
    // bytes of text then need (100 + 39) / 40 = 3 lines, which is 54 points.
    const auto perLine = std::max<std::size_t>(1, static_cast<std::size_t>(textWidth * kCharactersPerPoint));
    const std::size_t length = descriptionsLabel->text.size();
    // Empty text still counts as one line. The length is the string's byte count.
    const std::size_t lines = length == 0 ? 1 : (length + perLine - 1) / perLine;
    return static_cast<double>(lines) * kLineHeight;
}

void FBCustomTableViewCell::layoutContents(double width) {
    const double text = textHeight(width);
    descriptionsLabel->setFrame(Rect(56, kTextTop, width - 64, text));
    // The picture keeps its current frame height; only its top follows the text.
    imageV->setFrame(Rect(8, kTextTop + text + 8, width - 16, imageV->frame().height()));
}

// The text wraps at the label's width; the picture follows it.
double FBCustomTableViewCell::fittingHeight(double width) const {
    if (!loadMoreLabel->hidden()) return 40;
    const double pictureHeight = imageV->frame().height();
    // Worked example: 54 points of text with a 120-point picture gives 30 + 54 + 8 + 120 + 8 =
    // 220. Without a picture it gives 92. The floor of 56 matches the profile picture's 8-point
    // top, its 40 points and 8 below.
    return std::max(56.0, kTextTop + textHeight(width) + 8 + pictureHeight + (pictureHeight > 0 ? 8 : 0));
}

}  // namespace tovimar
