/*
 * Builds the parts the map screens share: the tablet check, the title bar views with their
 * gradient, and an alert that a main run loop timer closes. The bar's views are only made and
 * returned; the caller adds them to its own view and calls addGradient once the bar exists.
 */
#include "maps/MapScreenParts.h"

#include <cstdlib>

#include "common/BackgroundLayer.h"
#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"

namespace tovimar::maps {

using namespace platform::ui;

double leadingNumber(const std::string& text) { return platform::leadingNumber(text); }

bool tabletLayout() {
    const std::string& model = platform::Device::current().model();
    // The model name must match exactly, so any other model string gets the phone layout.
    return model == "iPad" || model == "iPad Simulator";
}

void MapTitleBar::addGradient() const {
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titlebar->bounds();
    // Index 0 puts the gradient beneath every sublayer the bar already has.
    titlebar->layer().insertSublayer(gradient, 0);
}

MapTitleBar makeMapTitleBar(bool tablet, double width, const std::string& title, std::function<void()> back) {
    MapTitleBar bar;
    bar.titlebar = std::make_shared<View>(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, width, 44));
    bar.pbackButton = Button::withType(ButtonType::Custom);
    bar.pbackButton->setFrame(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44));
    bar.pbackButton->setBackgroundImage(Image::named("back1.png"));
    bar.pbackButton->addTarget("backButtonClicked", std::move(back));
    bar.titleLabel = std::make_shared<Label>(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 150, 35));
    bar.titleLabel->text = title;
    bar.titleLabel->font = Font::system(20);
    bar.titleLabel->textAlignment = TextAlignment::Center;
    bar.titleLabel->textColor = Color::white();
    bar.titleLabel->setBackgroundColor(Color::clear());
    return bar;
}

void showSelfClosingAlert(const std::string& title, const std::string& message, double seconds,
                          platform::TimerGroup& timers) {
    auto alert = AlertView::make(title, message, {}, "");
    alert->show();
    std::weak_ptr<AlertView> weak = alert;
    // The timer holds the alert only weakly, so firing after the alert is gone does nothing, and
    // the visible check skips an alert that was already closed.
    timers.add(platform::RunLoop::main().after(seconds, [weak] {
        if (auto a = weak.lock(); a && a->visible()) a->dismissWithClickedButtonIndex(-1, true);
    }));
}

}  // namespace tovimar::maps
