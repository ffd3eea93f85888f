/*
 * Keeps the torch state of the capture device held as an environment service. lockForConfiguration
 * succeeds only when a camera is present, and setTorchMode works only while locked and with a
 * torch. Losing the torch or the camera forces the mode off, and losing the camera also drops the
 * lock.
 */
#include "platform/services/Torch.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/services/Device.h"

namespace platform {

namespace {

const char* modeName(TorchMode m) {
    switch (m) {
        case TorchMode::Off: return "off";
        case TorchMode::On: return "on";
        case TorchMode::Auto: return "auto";
    }
    return "off";
}

}  // namespace

// A camera counts as present unless the device model name contains "Simulator".
CaptureDevice::CaptureDevice()
    : present_(Device::current().model().find("Simulator") == std::string::npos),
      hasTorch_(Device::current().profile().hasTorch) {}

CaptureDevice* CaptureDevice::defaultVideoDevice() {
    auto& device = Environment::current().service<CaptureDevice>();
    return device.present() ? &device : nullptr;
}

void CaptureDevice::setHasTorch(bool b) {
    hasTorch_ = b;
    if (!b) mode_ = TorchMode::Off;
}

void CaptureDevice::setPresent(bool b) {
    present_ = b;
    if (!b) {
        mode_ = TorchMode::Off;
        locked_ = false;
    }
}

bool CaptureDevice::setTorchMode(TorchMode m) {
    if (!locked_ || !hasTorch_) return false;
    if (m != mode_) {
        mode_ = m;
        // Only real changes are recorded, so setting the same mode twice records once.
        record("torch", modeName(m));
    }
    return true;
}

bool CaptureDevice::lockForConfiguration() {
    if (!present_) return false;
    locked_ = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() { locked_ = false; }

}  // namespace platform
