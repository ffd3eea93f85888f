#pragma once
// An app environment on the virtual clock with tones written into its
// Documents folder, and a wait for the decoding thread's hand-overs.

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "support/MediaFiles.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {

inline ToneFile toneOfSeconds(double seconds, std::string format = "mp3") {
    ToneFile spec;
    spec.seconds = seconds;
    spec.format = std::move(format);
    return spec;
}

class MediaTest : public ::testing::Test {
protected:
    platform::RunLoop& loop() { return scratch_.loop(); }
    platform::Environment& env() { return scratch_.env(); }
    std::filesystem::path documents() { return env().sandbox().documents(); }

    // Writes the tone into Documents under `name` and gives its path.
    std::filesystem::path tone(const std::string& name, ToneFile spec = {}) {
        std::filesystem::create_directories(documents());
        auto path = documents() / name;
        std::string error;
        EXPECT_TRUE(writeTone(path, spec, &error)) << error;
        return path;
    }
    // A folder beside the app's home and bundle: outside the app's folders.
    std::filesystem::path outsideFolder() {
        auto path = env().sandbox().home().parent_path() / "outside";
        std::filesystem::create_directories(path);
        return path;
    }
    // Runs the main loop's hand-overs (the clock does not move) until `done`.
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }

private:
    ScratchEnvironment scratch_;
};

}  // namespace tovimar::test
