// The camera torch: `torch` switches it on when it is off and off when it is on
// or automatic; `torchstatus` answers the page with its mode (0 off, 1 on,
// 2 automatic; 0 without a camera). A device without a torch is left alone.

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "platform/services/Torch.h"
#include "router/DeviceCommands.h"

namespace tovimar::router::device {

void torch(MainViewController&, const CommandRequest&) {
    auto* device = platform::CaptureDevice::defaultVideoDevice();
    if (!device || !device->hasTorch()) return;
    auto next = device->torchMode() == platform::TorchMode::Off ? platform::TorchMode::On : platform::TorchMode::Off;
    if (!device->lockForConfiguration()) return;
    device->setTorchMode(next);
    device->unlockForConfiguration();
}

void torchstatus(MainViewController& main, const CommandRequest&) {
    auto* device = platform::CaptureDevice::defaultVideoDevice();
    std::int64_t mode = device ? static_cast<std::int64_t>(device->torchMode()) : 0;
    main.evaluatePageCall(pageCall("torchstatus('%ld')", mode));
}

}  // namespace tovimar::router::device
