/*
 * Builds an inbox row in code from one of two fixed frame sets, chosen by whether the layout name
 * is the tablet one. It registers each part as a named outlet and adds the parts to the content
 * view. fromLayout wires the link button to the inbox's handler. prepareForReuse undoes what the
 * inbox's row filling changes, so a dequeued cell starts from the layout again.
 */
#include "notifications/NotificationTableViewCell.h"

#include "platform/services/Device.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/ImageLoader.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// Frames of the two layout files, in a row 86 points high.
struct CellFrames {
    Rect readMark, message, date, urlButton, container;
};
constexpr double kPhoneWidth = 320, kTabletWidth = 768;

// The phone frames fit a 320-point row: the text columns end at x 242 and the picture container
// spans 248 to 312. The tablet set does the same for 768, with its container ending at 750.
CellFrames framesFor(bool tablet) {
    if (tablet)
        return {Rect(15, 12, 40, 30), Rect(75, 8, 520, 40), Rect(75, 50, 520, 28), Rect(15, 48, 40, 30),
                Rect(620, 8, 130, 70)};
    return {Rect(10, 12, 34, 26), Rect(52, 6, 190, 40), Rect(52, 48, 190, 30), Rect(10, 46, 34, 30),
            Rect(248, 8, 64, 70)};
}

}  // namespace

std::string NotificationTableViewCell::layoutName() {
    return platform::Device::current().isPad() ? "NotificationTableViewCell_ipad" : "NotificationTableViewCell";
}

std::shared_ptr<NotificationTableViewCell> NotificationTableViewCell::fromLayout(
    const std::string& layout, std::function<void(Button&)> urlClicked) {
    auto cell = std::make_shared<NotificationTableViewCell>(layout);
    Button* button = cell->urlButton.get();
    // The lambda keeps a raw pointer to the button that holds it rather than a shared one, so the
    // button does not own itself; a null handler makes the tap do nothing.
    cell->urlButton->addTarget("urlClicked", [button, urlClicked] {
        if (urlClicked) urlClicked(*button);
    });
    return cell;
}

NotificationTableViewCell::NotificationTableViewCell(std::string layout)
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier), layout_(std::move(layout)) {
    // Only the exact tablet layout name picks the tablet frames; any other name gets the phone
    // ones.
    bool tablet = layout_ == "NotificationTableViewCell_ipad";
    CellFrames f = framesFor(tablet);
    setFrame(Rect(0, 0, tablet ? kTabletWidth : kPhoneWidth, 86));
    read_unread = std::make_shared<ImageView>(f.readMark);
    message = std::make_shared<Label>(f.message);
    message->numberOfLines = 2;
    date = std::make_shared<Label>(f.date);
    date->font = Font::system(13);
    urlButton = Button::withType(ButtonType::Custom);
    urlButton->setFrame(f.urlButton);
    urlButton->setImage(Image::named("link.png"));
    view = std::make_shared<View>(f.container);
    image = std::make_shared<ImageView>(Rect(0, 0, f.container.width(), f.container.height()));
    image->setContentMode(ContentMode::ScaleAspectFit);
    view->addSubview(image);
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, std::shared_ptr<View>>>{
             {"read_unread", read_unread},
             {"message", message},
             {"date", date},
             {"urlButton", urlButton},
             {"view", view},
             {"image", image}})
        setOutlet(name, v);
    layOut();
}

void NotificationTableViewCell::layOut() {
    // The picture is not in this list because it lives inside its container, view.
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{read_unread, message, date, urlButton, view})
        contentView()->addSubview(v);
}

void NotificationTableViewCell::prepareForReuse() {
    for (View* v : std::initializer_list<View*>{read_unread.get(), message.get(), date.get(), urlButton.get(),
                                                image.get(), view.get()})
        v->setHidden(false);
    message->text.clear();
    date->text.clear();
    ImageLoader::cancel(*image);  // the last row's picture must not land in this one
    image->setImage(std::nullopt);
    image->setUserInteractionEnabled(false);
    while (!image->gestureRecognizers().empty()) image->removeGestureRecognizer(image->gestureRecognizers().front().get());
    // Rows without a picture, and empty rows, take the container out; it goes back in so the next
    // row can show a picture.
    if (!view->superview()) contentView()->addSubview(view);
    selectionStyle = TableViewCellSelectionStyle::Default;
    // The empty first row's placeholder turns selection and interaction off; these two lines turn
    // them back on.
    setUserInteractionEnabled(true);
}

}  // namespace tovimar
