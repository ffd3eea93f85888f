// The scenario command that draws the screen in front into a PNG file.

#include <string>

#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ScreenPicture.h"

namespace tovimar::host {

// Also callable outside this file; settles first so the picture shows the screen after pending
// work, and on failure writes the reason to err and returns false.
bool writePicture(std::ostream& out, std::ostream& err, const std::string& file) {
    settle();
    auto& env = platform::Environment::current();
    const std::string bundle = env.bundle().root().string(), home = env.sandbox().home().string();
    // Addresses in the picture read as they do in the transcript.
    auto shown = [&](const std::string& text) { return shortenPaths(text, bundle, home); };
    std::string error;
    platform::ui::Size size;
    if (!platform::ui::writeScreenPicture(file, &error, &size, shown)) {
        err << "tovimar: cannot write the picture '" << file << "': " << error << std::endl;
        return false;
    }
    // Width and height come from writeScreenPicture's size out-parameter.
    out << "  picture " << shown(file) << ": " << platform::ui::formatNumber(size.width) << " x "
        << platform::ui::formatNumber(size.height) << " pixels\n";
    return true;
}

namespace {

bool picture(Scenario& s, const Arguments& args) {
    if (args.size() != 1) {
        s.fail("picture needs a file name (<home>: the app's sandbox)");
        return false;
    }
    // expandPaths lets <home> in the file name stand for the app's sandbox.
    if (!writePicture(s.out(), s.err(), expandPaths(args[0]))) {
        // writePicture has already written its reason to err; this adds the scenario failure.
        s.fail("picture: the file was not written");
        return false;
    }
    return true;
}

const HostCommands registration{
    {"picture", "picture FILE              draw the screen in front into the PNG file FILE (<home>: the app's sandbox)",
     &picture},
};

}  // namespace

}  // namespace tovimar::host
