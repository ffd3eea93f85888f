#pragma once
// The process-wide object that keeps a few things alive from one screen to the
// next: the audio player and its item, the directions map view and the web
// user agent. One per running app (per environment), created on first use.

#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
class AudioPlayerItem;
}  // namespace platform
namespace platform::ui {
class MapView;
}  // namespace platform::ui

namespace tovimar {

class SingletonClass {
public:
    static SingletonClass& singleton();

    const std::shared_ptr<platform::AudioPlayer>& avPlayer() const { return avPlayer_; }
    void setAvPlayer(std::shared_ptr<platform::AudioPlayer> p) { avPlayer_ = std::move(p); }
    const std::shared_ptr<platform::AudioPlayerItem>& playerItem() const { return playerItem_; }
    void setPlayerItem(std::shared_ptr<platform::AudioPlayerItem> i) { playerItem_ = std::move(i); }
    const std::shared_ptr<platform::ui::MapView>& mapViewDir() const { return mapViewDir_; }
    void setMapViewDir(std::shared_ptr<platform::ui::MapView> m) { mapViewDir_ = std::move(m); }
    const std::string& userAgent() const { return userAgent_; }
    void setUserAgent(const std::string& ua) { userAgent_ = ua; }

private:
    std::shared_ptr<platform::AudioPlayer> avPlayer_;
    std::shared_ptr<platform::AudioPlayerItem> playerItem_;
    std::shared_ptr<platform::ui::MapView> mapViewDir_;
    std::string userAgent_;
};

}  // namespace tovimar
