/*
 * Builds a YouTube list row in code at a fixed 110-point height: thumbnail at the left, with
 * title, description and date stacked beside it, a share picture at the right edge, and a
 * full-width load-more label over the top. Every subview is added to the content view and
 * registered as an outlet under its member name; which ones show is decided per row by the
 * controller.
 */
#include "feeds/Youtube/YouTubeTableViewCell.h"

namespace tovimar {

using namespace platform::ui;

YouTubeTableViewCell::YouTubeTableViewCell(std::string reuseIdentifier, double width)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // 110 matches kEntryRowHeight; the text column starts at 136 and is width - 176 wide, so it
    // ends 40 points short of the edge, leaving room for the 26-point share picture at width - 34.
    setFrame(Rect(0, 0, width, 110));
    songsImageView = std::make_shared<ConstrainedImageView>(Rect(8, 10, 120, 90));
    // cellForRowAtIndexPath looks this constraint up by its identifier and zeroes it in load-more
    // cells.
    songsImageView->addConstraint(LayoutConstraint::height("heightConst", 90));
    songNameLabel = std::make_shared<Label>(Rect(136, 8, width - 176, 22));
    songNameLabel->font = Font::boldSystem(14);
    songDescLabel = std::make_shared<Label>(Rect(136, 30, width - 176, 50));
    songDescLabel->font = Font::system(12);
    songDescLabel->numberOfLines = 3;
    dateLabel = std::make_shared<Label>(Rect(136, 84, width - 176, 18));
    dateLabel->font = Font::system(11);
    shareImageView = std::make_shared<ImageView>(Image::named("share.png"));
    shareImageView->setFrame(Rect(width - 34, 40, 26, 26));
    // The label covers the top 26 points, the height the controller gives the load-more row.
    loadMoreLabel = std::make_shared<Label>(Rect(0, 0, width, 26));
    loadMoreLabel->text = "Load more";
    loadMoreLabel->textAlignment = TextAlignment::Center;
    auto content = contentView();
    content->addSubview(songsImageView);
    content->addSubview(songNameLabel);
    content->addSubview(songDescLabel);
    content->addSubview(dateLabel);
    content->addSubview(shareImageView);
    content->addSubview(loadMoreLabel);
    // The outlet names repeat the member names, so a lookup by name finds the same views.
    setOutlet("songNameLabel", songNameLabel);
    setOutlet("songDescLabel", songDescLabel);
    setOutlet("dateLabel", dateLabel);
    setOutlet("songsImageView", songsImageView);
    setOutlet("shareImageView", shareImageView);
    setOutlet("loadMoreLabel", loadMoreLabel);
}

}  // namespace tovimar
