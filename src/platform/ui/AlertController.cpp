#include "platform/ui/AlertController.h"

#include "platform/ui/ViewController.h"

namespace platform::ui {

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

void AlertController::present(ViewController&, bool) {
    if (presented_) return;
    presented_ = true;
    std::vector<std::string> titles;
    for (const auto& a : actions_) titles.push_back(a.title);
    // The buttons keep the order of the actions; no button is moved to the front.
    auto alert = AlertView::make(title_, message_, {}, "", titles);
    alert_ = alert;
    auto self = shared_from_this();
    alert->onClick = [self](int index) {
        auto alert = self->alert_.lock();
        if (alert) {
            alert->onClick = nullptr;  // the menu is done; let it go with the alert
            alert->dismissWithClickedButtonIndex(index, true);
        }
        if (index < 0 || index >= static_cast<int>(self->actions_.size())) return;
        auto handler = self->actions_[static_cast<std::size_t>(index)].handler;
        if (handler) handler();
    };
    alert->show();
}

}  // namespace platform::ui
