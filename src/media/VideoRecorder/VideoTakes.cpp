#include "media/VideoRecorder/VideoTakes.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "media/MediaScreenParts.h"
#include "platform/core/FileWrites.h"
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

// The folders where takes wait, in the order a take is put there.
std::vector<fs::path> waitingFolders() { return {waitingFolder(), scratchWaitingFolder()}; }

// The names of the takes waiting in `folder`, in name order (the name is the
// file's name less ".mov"; an empty name is a take too).
std::vector<std::string> waitingNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code kind;
        if (file.ends_with(kExtension) && it->is_regular_file(kind))
            names.push_back(file.substr(0, file.size() - std::char_traits<char>::length(kExtension)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

fs::path videoFolder() { return platform::Sandbox::current().documents() / "MyFolder"; }

fs::path waitingFolder() { return platform::Sandbox::current().library() / "VideosToStore"; }

fs::path scratchWaitingFolder() { return platform::Sandbox::current().tmp() / "VideosToStore"; }

bool isTaken(const std::string& name) {
    if (holds(videoFolder(), name)) return true;
    for (const auto& folder : waitingFolders())
        if (holds(folder, name)) return true;
    return false;
}

std::optional<fs::path> keepWaiting(const fs::path& file, const std::string& name) {
    for (const auto& folder : waitingFolders()) {
        if (file == folder / (name + kExtension)) return file;
        if (!platform::createPrivateDirectories(folder)) continue;
        const fs::path target =
            folder / (media_screen::freeName(name, [&folder](const std::string& n) { return holds(folder, n); }) +
                      kExtension);
        if (platform::moveFileAtomically(file, target)) return target;
    }
    return std::nullopt;
}

void storeWaitingTakes() {
    const fs::path videos = videoFolder();
    for (const auto& waiting : waitingFolders()) {
        const auto names = waitingNames(waiting);
        const bool videosMade = !names.empty() && platform::createPrivateDirectories(videos);
        for (const auto& name : names) {
            const fs::path take = waiting / (name + kExtension);
            const std::string stored =
                media_screen::freeName(name, [&videos](const std::string& n) { return holds(videos, n); });
            if (videosMade && platform::moveFileAtomically(take, videos / (stored + kExtension))) continue;
            platform::debugLog("The video %s.mov could not be stored yet", name.c_str());
            // A take waiting in tmp, which the system may empty, moves out of
            // it once Library takes it.
            if (waiting != waitingFolder()) keepWaiting(take, name);
        }
        platform::files::remove(waiting);  // only when nothing waits in it any more
    }
}

}  // namespace tovimar::video_takes
