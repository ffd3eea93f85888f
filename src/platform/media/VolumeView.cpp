/*
 * Keeps one volume level per environment and ties every volume view's slider to it both ways.
 * Dragging a slider calls setLevel, and the notice setLevel posts moves each slider to the stored
 * level.
 */
#include "platform/media/VolumeView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Environment.h"

namespace platform {

SystemVolume& SystemVolume::shared() { return Environment::current().service<SystemVolume>(); }

void SystemVolume::setLevel(float level) {
    // A NaN or infinite level keeps the current one and so ends in the early return without a
    // notice; 1.7 becomes 1.0.
    level = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : level_;
    if (level == level_) return;
    level_ = level;
    NotificationCenter::defaultCenter().post(kSystemVolumeDidChangeNotification, {},
                                             {{kSystemVolumeParameterKey, level_}});
}

VolumeView::VolumeView(ui::Rect frame) : slider_(std::make_shared<ui::Slider>()) {
    setFrame(frame);
    slider_->setFrame({0, 0, frame.size.width, frame.size.height});
    slider_->value = SystemVolume::shared().level();
    addSubview(slider_);
    // The user drags the slider: the system volume follows.
    std::weak_ptr<ui::Slider> weakSlider = slider_;
    // Both callbacks hold the slider weakly, so neither keeps it alive once the view is gone.
    slider_->addTarget(
        "volumeSliderMoved",
        [weakSlider] {
            if (auto s = weakSlider.lock()) SystemVolume::shared().setLevel(s->value);
        },
        ui::ControlEvent::ValueChanged);
    // The system volume changes (keys, another view): the slider follows.
    systemVolume_ = NotificationCenter::defaultCenter().addObserver(kSystemVolumeDidChangeNotification,
                                                                    [weakSlider](const Notification&) {
                                                                        if (auto s = weakSlider.lock())
                                                                            s->value = SystemVolume::shared().level();
                                                                    });
}

void VolumeView::setValue(float value) {
    SystemVolume::shared().setLevel(value);
    // The slider shows the level read back, not `value`, so it keeps the clamped level even when
    // no notice is posted: setValue(2) leaves it at 1.
    slider_->value = SystemVolume::shared().level();
}

}  // namespace platform
