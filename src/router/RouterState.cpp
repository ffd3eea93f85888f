#include "router/RouterState.h"

#include "platform/ui/WebEngine.h"
#include "router/WebsiteSenderRule.h"

namespace tovimar::router {

RouterState::RouterState() : websiteSenderRule_(std::make_unique<WebsiteSenderRule>()) {
    platform::ui::reserveSchemesForFilePages(WebsiteSenderRule::commandsOfTrustedPages());
}

RouterState::~RouterState() = default;

void RouterState::codePageLoaded(const platform::ui::WebView& view, const std::string& html) {
    websiteSenderRule_->codePageLoaded(view, html);
}

void RouterState::keepRoute(const std::vector<std::string>& fields) {
    route_ = {fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
}

std::shared_ptr<void> RouterState::keptObject(std::type_index type) const {
    for (const auto& [kind, object] : objects_)
        if (kind == type) return object;
    return nullptr;
}

void RouterState::keepObject(std::type_index type, std::shared_ptr<void> object) {
    for (auto& [kind, kept] : objects_)
        if (kind == type) {
            kept = std::move(object);
            return;
        }
    objects_.emplace_back(type, std::move(object));
}

}  // namespace tovimar::router
