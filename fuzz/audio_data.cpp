// Feeds any bytes to the data player, which the recordings list plays stored
// recordings with: bytes with no sound that can be decoded make no player;
// a player that is made has a length, plays to its end on the clock and tells
// its delegate once.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "platform/media/AudioDataPlayer.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class Ends : public platform::media::AudioDataPlayerDelegate {
public:
    int ends = 0;
    void audioPlayerDidFinishPlaying(platform::media::AudioDataPlayer&, bool) override { ++ends; }
    void audioPlayerDecodeErrorDidOccur(platform::media::AudioDataPlayer&, const platform::ui::Error&) override {
        ++ends;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("audio_data");
    platform::ui::Error error;
    auto player = platform::media::AudioDataPlayer::create(std::string(reinterpret_cast<const char*>(data), size),
                                                           &error);
    if (!player) {
        check(!error.description.empty());
        return 0;
    }
    check(player->duration() > 0 && player->decodedFrames() > 0);
    auto ends = std::make_shared<Ends>();
    player->delegate = ends;
    player->play();
    world.env().runLoop().advance(player->duration() + 1);
    check(ends->ends == 1);
    check(!player->isPlaying());
    return 0;
}
