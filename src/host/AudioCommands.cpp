// Scenario commands for the audio player's world: the hardware volume keys,
// an interruption by another app's audio, and a radio station sending the
// title of what it plays.

#include <string>

#include "common/SingletonClass.h"
#include "host/Host.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/VolumeView.h"
#include "platform/services/AudioSession.h"

namespace tovimar::host {

namespace {

bool volume(Scenario& s, const Arguments& args) {
    auto level = parseNumber(args.text());
    if (args.size() != 1 || !level || *level < 0 || *level > 1) {
        s.fail("volume needs a level from 0 to 1");
        return false;
    }
    platform::SystemVolume::shared().setLevel(static_cast<float>(*level));
    settle();
    return true;
}

bool interruption(Scenario& s, const Arguments& args) {
    const std::string what = args.text();
    auto& session = platform::AudioSession::sharedInstance();
    if (what == "began") {
        session.beginInterruption();
    } else if (what == "resume") {
        session.endInterruption(true);
    } else {
        s.fail("interruption needs began or resume");
        return false;
    }
    settle();
    return true;
}

bool streamTitle(Scenario& s, const Arguments& args) {
    const auto& player = SingletonClass::singleton().avPlayer();
    auto item = player ? player->currentItem() : nullptr;
    if (!item) {
        s.fail("stream-title needs a stream playing in the audio player");
        return false;
    }
    settle();
    // As the station sends it: an ICY packet, its quotes taken as they are.
    item->receiveMetadataPacket("StreamTitle='" + args.text() + "';");
    settle();
    return true;
}

const HostCommands registration{
    {"volume", "volume LEVEL              the hardware keys set the device's volume (0 to 1)", &volume},
    {"interruption", "interruption began|resume another app takes the audio, or gives it back", &interruption},
    {"stream-title", "stream-title TEXT         the radio playing now sends the title TEXT", &streamTitle},
};

}  // namespace

}  // namespace tovimar::host
