#pragma once
// A short sound played from a file, such as the click of a page turn. Nothing
// is heard here: playing records a "sound" event with the file's name, so the
// host and tests see when the app would have made the sound, and the media
// output hears of it (MediaOutput::playOnce). A player is made only for a file
// that exists, as the platform's player fails without one.

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class SoundPlayer {
public:
    // A player for `file`; none when there is no file there.
    static std::shared_ptr<SoundPlayer> withContentsOfFile(const std::filesystem::path& file);
    // A player for the bundle resource `name`.`type`; none when the bundle lacks it.
    static std::shared_ptr<SoundPlayer> withBundleResource(const std::string& name, const std::string& type);

    explicit SoundPlayer(std::filesystem::path file) : file_(std::move(file)) {}
    // Plays the sound once from its start (recorded as a "sound" event).
    void play();
    const std::filesystem::path& file() const { return file_; }
    int timesPlayed() const { return played_; }

private:
    std::filesystem::path file_;
    int played_ = 0;
};

}  // namespace platform
