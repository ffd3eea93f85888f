#include "platform/media/MediaOutput.h"

#include <algorithm>

#include "platform/core/Environment.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace platform::media {

MediaOutput& MediaOutput::current() { return Environment::current().service<MediaOutput>(); }

MediaOutput::Registration MediaOutput::add(OutputSource source) {
    Registration registration;
    if (!Environment::hasCurrent()) return registration;
    registration.source_ = std::make_shared<const OutputSource>(std::move(source));
    auto& sources = current().sources_;
    std::erase_if(sources, [](const auto& s) { return s.expired(); });
    sources.push_back(registration.source_);
    return registration;
}

std::vector<PlayingOutput> MediaOutput::playingNow() const {
    std::vector<PlayingOutput> out;
    for (const auto& weak : sources_) {
        auto source = weak.lock();
        if (!source || !source->playing || !source->playing()) continue;
        out.push_back({source->kind, source->player, source->view ? source->view() : nullptr,
                       source->describe ? source->describe() : std::string()});
    }
    return out;
}

std::vector<PlayingOutput> MediaOutput::playingUnseen() const {
    auto out = playingNow();
    std::erase_if(out, [](const PlayingOutput& o) {
        return o.kind != OutputKind::PictureAndSound || (o.view && inSight(*o.view));
    });
    return out;
}

bool MediaOutput::inSight(const ui::View& view) {
    return ui::Application::shared().state() != ui::ApplicationState::Background && view.isVisible();
}

}  // namespace platform::media
