#pragma once
// A small app world for the UI model's tests: temporary home and bundle folders,
// the virtual clock and a chosen device.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { makeEnvironment("iphone6"); }
    void TearDown() override;

    // Replaces the environment with a fresh one on `device` (same folders).
    void makeEnvironment(const std::string& device);

    platform::Environment& env() { return *env_; }
    platform::RunLoop& loop() { return env_->runLoop(); }
    std::vector<std::string> events(const std::string& kind) { return env_->recorder().texts(kind); }

    // A key window showing a plain root screen, its appearance done.
    struct ShownRoot {
        std::shared_ptr<platform::ui::Window> window;
        std::shared_ptr<platform::ui::ViewController> root;
    };
    ShownRoot showRootScreen();

    // Writes a file into the bundle (relative path) and returns its full path.
    std::filesystem::path writeBundleFile(const std::string& relative, const std::string& content);
    // Writes a w x h PNG into the bundle.
    std::filesystem::path writeBundlePng(const std::string& relative, int width, int height);

    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path bundle_;

private:
    std::unique_ptr<platform::Environment> env_;
};

// PNG bytes of a w x h grey image.
std::string pngBytes(int width, int height);

}  // namespace uitest
