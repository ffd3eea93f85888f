#pragma once
// The device's output volume and the view that shows and sets it. The system
// volume changes by the hardware keys (the host, a test) or through a volume
// view's slider; each real change, and only a real change, posts
// kSystemVolumeDidChangeNotification on the default notification centre with
// the new level, and every volume view's slider follows it.

#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Controls.h"
#include "platform/ui/View.h"

namespace platform {

inline constexpr const char* kSystemVolumeDidChangeNotification =
    "AVSystemController_SystemVolumeDidChangeNotification";
inline constexpr const char* kSystemVolumeParameterKey = "AVSystemController_AudioVolumeNotificationParameter";

class SystemVolume {
public:
    static SystemVolume& shared();
    float level() const { return level_; }
    // Clamped to 0...1; posts the notice when the level changes.
    void setLevel(float level);

private:
    float level_ = 0.5f;
};

class VolumeView : public ui::View {
public:
    explicit VolumeView(ui::Rect frame = {});
    std::string kind() const override { return "VolumeView"; }

    // Its one subview: the slider the user drags.
    const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
    // Moving the slider by code: sets the system volume (the notice is posted
    // only when the level changes).
    void setValue(float value);
    float value() const { return slider_->value; }

private:
    std::shared_ptr<ui::Slider> slider_;
    ObserverToken systemVolume_;
};

}  // namespace platform
