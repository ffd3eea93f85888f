/*
 * Sets up a scratch environment for each UI test: a temporary directory holding `home` and
 * `bundle/www`, and a `platform::Environment` over it with a virtual clock and a chosen device.
 * `makeEnvironment` can be called again within a test; it replaces the environment but keeps the
 * same directory. `TearDown` releases the environment before deleting the directory. The helpers
 * write files into the bundle, including single-channel grey PNGs generated in memory.
 */
#include "UiFixture.h"

#include <cstdlib>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace uitest {

namespace fs = std::filesystem;

// The old environment is released before a new one opens the same directories. The directory is
// created only once per test: `mkdtemp` fills in the XXXXXX in place, and later calls reuse
// `root_`.
void UiTest::makeEnvironment(const std::string& device) {
    env_.reset();
    if (root_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "ui-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        root_ = made;
        home_ = root_ / "home";
        bundle_ = root_ / "bundle";
        fs::create_directories(home_);
        fs::create_directories(bundle_ / "www");
    }
    platform::EnvironmentOptions options;
    options.home = home_;
    options.bundle = bundle_;
    options.clock = platform::RunLoop::ClockKind::Virtual;
    options.device = device;
    env_ = std::make_unique<platform::Environment>(options);
}

// The environment goes first so nothing still uses the directory while it is removed. The
// error_code overload keeps a failed removal from throwing.
void UiTest::TearDown() {
    env_.reset();
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}

// Runs the loop until idle so the root screen's appearance is complete before the caller uses it.
UiTest::ShownRoot UiTest::showRootScreen() {
    using namespace platform::ui;
    ShownRoot shown{std::make_shared<Window>(Screen::mainBounds()), std::make_shared<ViewController>()};
    shown.window->setRootViewController(shown.root);
    shown.window->makeKeyAndVisible();
    loop().runUntilIdle();
    return shown;
}

fs::path UiTest::writeBundleFile(const std::string& relative, const std::string& content) {
    fs::path p = bundle_ / relative;
    fs::create_directories(p.parent_path());
    // Binary mode writes the bytes unchanged. The temporary stream is flushed and closed at the
    // end of the statement.
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// One grey channel with every pixel at 128 and a row stride of `width` bytes. The callback appends
// each chunk the encoder hands it to `out`.
std::string pngBytes(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height), 128);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 1, pixels.data(), width);
    return out;
}

fs::path UiTest::writeBundlePng(const std::string& relative, int width, int height) {
    return writeBundleFile(relative, pngBytes(width, height));
}

}  // namespace uitest
