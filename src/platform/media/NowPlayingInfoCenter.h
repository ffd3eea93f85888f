#pragma once
// The now-playing information of the lock screen: artist, title and artwork,
// each set only when its source exists. The texts live in the application
// object's now-playing slot (which the app shell also writes), the artwork
// image beside it; setting an entry-less value (or none) clears the screen.

#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace platform {

struct NowPlayingInfo {
    std::optional<std::string> artist;
    std::optional<std::string> title;
    std::optional<ui::Image> artwork;
};

class NowPlayingInfoCenter {
public:
    static NowPlayingInfoCenter& defaultCenter();

    void setNowPlayingInfo(std::optional<NowPlayingInfo> info);
    // What the lock screen shows now (none when nothing is set).
    std::optional<NowPlayingInfo> nowPlayingInfo() const;

private:
    std::optional<ui::Image> artwork_;
};

}  // namespace platform
