/*
 * Publishes the lock screen's now-playing entries. The texts go into the application's JSON slot
 * as artist and title; the artwork image stays in this center, with only its size in the slot.
 * Reading rebuilds the texts from the slot and returns the stored image only while the slot still
 * has an artwork entry.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/core/Environment.h"
#include "platform/ui/Application.h"

namespace platform {

namespace {

constexpr const char* kArtist = "artist";
constexpr const char* kTitle = "title";
constexpr const char* kArtwork = "artwork";

}  // namespace

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
    return Environment::current().service<NowPlayingInfoCenter>();
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info) {
    auto& slot = ui::Application::shared().nowPlayingInfo;
    // Cleared first, so an info without artwork, or none at all, drops the previous image.
    artwork_.reset();
    if (!info) {
        slot = nullptr;
        return;
    }
    // Any info, even one with no entries, writes an object, which nowPlayingInfo then reads back
    // as an empty info.
    slot = nlohmann::json::object();
    if (info->artist) slot[kArtist] = *info->artist;
    if (info->title) slot[kTitle] = *info->title;
    if (info->artwork) {
        artwork_ = info->artwork;
        slot[kArtwork] = {{"width", info->artwork->size.width}, {"height", info->artwork->size.height}};
    }
}

std::optional<NowPlayingInfo> NowPlayingInfoCenter::nowPlayingInfo() const {
    const auto& slot = ui::Application::shared().nowPlayingInfo;
    // JSON null, or anything else that is not an object, reads as nothing set.
    if (!slot.is_object()) return std::nullopt;
    NowPlayingInfo info;
    // Entries of another type, possibly written by the app shell, are skipped.
    if (slot.contains(kArtist) && slot[kArtist].is_string()) info.artist = slot[kArtist].get<std::string>();
    if (slot.contains(kTitle) && slot[kTitle].is_string()) info.title = slot[kTitle].get<std::string>();
    // The artwork counts only while the slot still holds the one set here.
    if (slot.contains(kArtwork)) info.artwork = artwork_;
    return info;
}

}  // namespace platform
