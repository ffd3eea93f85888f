#pragma once
// An app environment on a fresh temporary home and bundle folder, removed again
// when the test ends. The virtual clock unless the test asks for the real one.

#include <filesystem>
#include <memory>

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"

namespace tovimar::test {

class ScratchEnvironment {
public:
    explicit ScratchEnvironment(platform::RunLoop::ClockKind clock = platform::RunLoop::ClockKind::Virtual);
    ~ScratchEnvironment();
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    platform::Environment& env() { return *env_; }
    platform::RunLoop& loop() { return env_->runLoop(); }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& bundle() const { return bundle_; }
    // Ends the environment early (its folders stay until destruction).
    void end() { env_.reset(); }

private:
    std::filesystem::path root_, home_, bundle_;
    std::unique_ptr<platform::Environment> env_;
};

}  // namespace tovimar::test
