/*
 * Makes players only for regular files that exist, given directly or found as a main bundle
 * resource. play() counts the call, records a "sound" event with the file name, and passes the
 * same name to MediaOutput::playOnce.
 */
#include "platform/media/SoundPlayer.h"

#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MediaOutput.h"

namespace platform {

std::shared_ptr<SoundPlayer> SoundPlayer::withContentsOfFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form turns a failed file check into no player instead of an exception; a
    // folder also gives none.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;
    return std::make_shared<SoundPlayer>(file);
}

std::shared_ptr<SoundPlayer> SoundPlayer::withBundleResource(const std::string& name, const std::string& type) {
    auto path = Bundle::main().pathForResource(name, type);
    return path ? withContentsOfFile(*path) : nullptr;
}

void SoundPlayer::play() {
    ++played_;
    record("sound", file_.filename().string());
    media::MediaOutput::playOnce("sound", file_.filename().string());
}

}  // namespace platform
