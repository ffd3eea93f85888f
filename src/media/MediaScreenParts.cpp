/*
 * Builds the pieces the recorder screens share from platform views and services: screen measures,
 * a tablet test by model name, the title bar and its label, custom buttons, right-to-left
 * placement and take names. Each helper returns a newly made view or value and keeps no state, and
 * takeName relies on freeName for its numbered suffixes.
 */
#include "media/MediaScreenParts.h"

#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "platform/text/Locale.h"
#include "platform/services/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar::media_screen {

using namespace platform::ui;

double screenWidth() { return Screen::mainBounds().width(); }

double screenHeight() { return Screen::mainBounds().height(); }

bool isTablet() {
    const std::string& model = platform::Device::current().model();
    return model == "iPad" || model == "iPad Simulator";
}

// Example: a 320 × 568 screen gives (0, 0, 320, 568), while a screen 480 points high gets the
// fixed 320 × 480 frame.
Rect rootFrame() { return screenHeight() > 480 ? Rect(0, 0, screenWidth(), screenHeight()) : Rect(0, 0, 320, 480); }

std::shared_ptr<View> makeTitleBar(const Rect& frame) {
    auto bar = std::make_shared<View>(frame);
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = bar->bounds();
    // Inserted at index 0, so the bar's other layers and subviews draw above the gradient.
    bar->layer().insertSublayer(gradient, 0);
    return bar;
}

std::shared_ptr<Label> makeTitleLabel(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->text = text;
    label->font = Font::system(20);
    label->textAlignment = TextAlignment::Center;
    label->setBackgroundColor(Color::clear());
    label->textColor = Color::white();
    return label;
}

std::shared_ptr<Button> makeButton(const Rect& frame, const std::string& backgroundImage, const std::string& action,
                                   std::function<void()> run) {
    auto button = Button::withType(ButtonType::Custom);
    button->setFrame(frame);
    if (!backgroundImage.empty()) button->setBackgroundImage(Image::named(backgroundImage));
    button->addTarget(action, std::move(run));
    return button;
}

void mirrorForRightToLeft(View& view) {
    // A view without a superview keeps its frame, since there is no parent frame to mirror it in.
    if (View* parent = view.superview()) view.setFrame(ArabicFrame::setSupportArabic(view.frame(), parent->frame()));
}

std::string takeName(double secondsSince1970, const std::function<bool(const std::string&)>& taken) {
    // The locale is fixed to "de-DE" whatever the device language, so take names are formatted the
    // same way on every device.
    const std::string moment =
        platform::formatDate(secondsSince1970, platform::DateStyle::Medium, platform::DateStyle::Medium, "de-DE");
    return taken ? freeName(moment, taken) : moment;
}

std::string freeName(const std::string& base, const std::function<bool(const std::string&)>& taken) {
    std::string name = base;
    // Numbering starts at 2 ("base", "base 2", "base 3"), and the loop ends only when taken
    // returns false for a name.
    for (int n = 2; taken(name); ++n) name = base + " " + std::to_string(n);
    return name;
}

}  // namespace tovimar::media_screen
