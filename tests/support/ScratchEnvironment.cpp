/*
 * Makes a unique temporary root with mkdtemp, home and bundle folders inside it, and a platform
 * Environment on them with the chosen clock; destruction ends the environment before deleting the
 * folders.
 */
#include "support/ScratchEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tovimar::test {

namespace fs = std::filesystem;

ScratchEnvironment::ScratchEnvironment(platform::RunLoop::ClockKind clock) {
    std::string pattern = (fs::temp_directory_path() / "tovimar-test-XXXXXX").string();
    // Throws, so no object exists without its folders.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    home_ = root_ / "home";
    bundle_ = root_ / "bundle";
    fs::create_directories(home_);
    fs::create_directories(bundle_);
    platform::EnvironmentOptions options;
    options.home = home_;
    options.bundle = bundle_;
    options.clock = clock;
    env_ = std::make_unique<platform::Environment>(options);
}

ScratchEnvironment::~ScratchEnvironment() {
    // The environment goes first so it is gone before its folders; removal errors are ignored so
    // the destructor never throws.
    env_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

}  // namespace tovimar::test
