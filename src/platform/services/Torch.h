#pragma once
// The default video capture device's torch: whether there is one, its mode
// (0 off, 1 on, 2 automatic), and the configuration lock a mode change needs.
// An environment service; tests and the host choose whether the device has a
// camera and whether it has a torch (by default as the device profile says;
// simulators have no camera).

namespace platform {

enum class TorchMode { Off = 0, On = 1, Auto = 2 };

class CaptureDevice {
public:
    CaptureDevice();
    // The default video capture device, or null when the device has no camera.
    static CaptureDevice* defaultVideoDevice();

    bool hasTorch() const { return hasTorch_; }
    // Taking the torch or the camera away leaves the torch off.
    void setHasTorch(bool b);
    bool present() const { return present_; }
    void setPresent(bool b);

    TorchMode torchMode() const { return mode_; }
    // The mode changes only while the device is locked for configuration and has
    // a torch; false otherwise.
    bool setTorchMode(TorchMode m);
    bool lockForConfiguration();
    void unlockForConfiguration();
    bool locked() const { return locked_; }

private:
    bool present_;
    bool hasTorch_;
    bool locked_ = false;
    TorchMode mode_ = TorchMode::Off;
};

}  // namespace platform
