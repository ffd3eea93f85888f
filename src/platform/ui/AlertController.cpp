/*
 * Builds the screen a menu is presented as, and the alert controller that shows its actions as an
 * alert. MenuPresentation gives an empty hidden view, takes its orientation answers from its
 * presenter, and runs onTakenAway at most once when its view is about to disappear. When its view
 * is about to appear, AlertController makes one AlertView from its action titles and shows it. A
 * tap clears the alert's onClick, dismisses the alert, drops onTakenAway, dismisses the controller
 * if it is still presented, and only then runs the action's handler. If the presentation is taken
 * away first, onTakenAway dismisses the alert with index -1.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Window.h"

namespace platform::ui {

// ---- MenuPresentation ---------------------------------------------------------

MenuPresentation::MenuPresentation() { modalPresentationStyle = ModalPresentationStyle::OverFullScreen; }

// The view covers the main screen's bounds but is clear and hidden, so nothing of it is drawn over
// the presenter.
void MenuPresentation::loadView() {
    auto v = std::make_shared<View>(Screen::mainBounds());
    v->setBackgroundColor(Color::clear());
    v->setHidden(true);
    setView(std::move(v));
}

bool MenuPresentation::shouldAutorotate() const {
    // With no presenter the menu may rotate; with one it gives the presenter's answer.
    auto* presenter = presentingViewController();
    return presenter ? presenter->shouldAutorotate() : true;
}

unsigned MenuPresentation::supportedInterfaceOrientations() const {
    auto* presenter = presentingViewController();
    // With no presenter every orientation is allowed.
    return presenter ? presenter->supportedInterfaceOrientations() : orientation_mask::All;
}

void MenuPresentation::viewWillDisappear(bool) {
    // Moving the handler out before calling it makes it run at most once, even if the view
    // disappears again; an empty handler is skipped.
    if (auto taken = std::move(onTakenAway)) taken();
}

// ---- AlertController ----------------------------------------------------------

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {}

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message,
                                                       AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

bool AlertController::visible() const {
    auto alert = alert_.lock();
    return alert && alert->visible();
}

void AlertController::present(ViewController& presenter, bool animated) {
    presenter.presentViewController(shared_from_this(), animated);
}

void AlertController::viewWillAppear(bool) {
    // While the alert from an earlier appearance is still alive, a new appearance shows nothing
    // new.
    if (alert_.lock()) return;
    std::vector<std::string> titles;
    for (const auto& a : actions_) titles.push_back(a.title);
    // The buttons keep the order of the actions; no button is moved to the front.
    auto alert = AlertView::make(title_, message_, {}, "", titles);
    alert_ = alert;
    // The tap handler holds the controller strongly, which keeps the menu alive as long as the
    // alert keeps its onClick.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // A tap closes the alert and the menu's presentation, then runs the handler.
    alert->onClick = [self](int index) {
        if (auto alert = self->alert_.lock()) {
            alert->onClick = nullptr;  // the menu is done; let it go with the alert
            alert->dismissWithClickedButtonIndex(index, true);
        }
        // Cleared before the dismissal below, so that dismissal's viewWillDisappear does not
        // dismiss the alert a second time.
        self->onTakenAway = nullptr;
        // Skipped when the presentation is already going away, so the controller is not dismissed
        // twice.
        if (self->presentingViewController() && !self->isBeingDismissed()) self->dismissViewController(true);
        // An index of -1, or any other index outside the actions, closes the menu without running
        // a handler.
        if (index < 0 || index >= static_cast<int>(self->actions_.size())) return;
        auto handler = self->actions_[static_cast<std::size_t>(index)].handler;
        if (handler) handler();
    };
    std::weak_ptr<AlertView> weakAlert = alert;
    // Holds the alert weakly, so the presentation does not keep the alert alive.
    onTakenAway = [weakAlert] {
        if (auto alert = weakAlert.lock()) {
            alert->onClick = nullptr;
            alert->dismissWithClickedButtonIndex(-1, true);
        }
    };
    alert->show();
}

}  // namespace platform::ui
