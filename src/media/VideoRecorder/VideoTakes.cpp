#include "media/VideoRecorder/VideoTakes.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "media/MediaScreenParts.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace tovimar::video_takes {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".mov";

bool holds(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    return fs::exists(folder / (name + kExtension), ec);
}

}  // namespace

fs::path videoFolder() { return platform::Sandbox::current().documents() / "MyFolder"; }

fs::path waitingFolder() { return platform::Sandbox::current().library() / "VideosToStore"; }

bool isTaken(const std::string& name) { return holds(videoFolder(), name) || holds(waitingFolder(), name); }

std::optional<fs::path> keepWaiting(const fs::path& file, const std::string& name) {
    const fs::path folder = waitingFolder();
    if (file == folder / (name + kExtension)) return file;
    if (!platform::createPrivateDirectories(folder)) return std::nullopt;
    const fs::path target =
        folder / (media_screen::freeName(name, [&folder](const std::string& n) { return holds(folder, n); }) +
                  kExtension);
    if (!platform::moveFileAtomically(file, target)) return std::nullopt;
    return target;
}

void storeWaitingTakes() {
    const fs::path waiting = waitingFolder();
    std::error_code ec;
    if (!fs::is_directory(waiting, ec)) return;
    // The names of the waiting takes, in name order (the name is the file's
    // name less ".mov"; an empty name is a take too).
    std::vector<std::string> names;
    for (fs::directory_iterator it(waiting, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code kind;
        if (file.ends_with(kExtension) && it->is_regular_file(kind))
            names.push_back(file.substr(0, file.size() - std::char_traits<char>::length(kExtension)));
    }
    std::sort(names.begin(), names.end());
    const fs::path videos = videoFolder();
    if (!names.empty() && platform::createPrivateDirectories(videos)) {
        for (const auto& name : names) {
            const std::string stored =
                media_screen::freeName(name, [&videos](const std::string& n) { return holds(videos, n); });
            if (!platform::moveFileAtomically(waiting / (name + kExtension), videos / (stored + kExtension)))
                platform::debugLog("The video %s.mov could not be stored yet", name.c_str());
        }
    }
    fs::remove(waiting, ec);  // only when nothing waits in it any more
}

}  // namespace tovimar::video_takes
