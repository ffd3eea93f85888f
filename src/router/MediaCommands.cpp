// The handlers of the audio and video commands: each is a function of this
// file offered in `handlers()` under its command's name. A handler that opens a
// screen parses the command into the screen's Launch, adds the live links only
// the running app has, and presents the screen.

#include "router/MediaCommands.h"

#include <filesystem>

#include "common/PageCall.h"
#include "media/AudioPlayerRules.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::media {

namespace {

constexpr std::string_view kDisableAutoalbum = "disableAutoalbum";
constexpr std::string_view kCustomRadio = "CustomRadio";

void hidePageLoader(CommandContext& main) { main.evaluatePageCall("$('.tovimar-loader').hide();"); }

// The player's layout for this device: the tablet's, or a phone's by the
// screen's width in landscape and its height otherwise.
std::string playerLayout() {
    auto& device = platform::Device::current();
    auto bounds = platform::ui::Screen::mainBounds();
    bool landscape = platform::isLandscape(platform::ui::Application::shared().statusBarOrientation());
    return audio::playerNibName(device.isPad(), landscape ? bounds.width() : bounds.height());
}

// The text between the first occurrence of `marker` and the next one (or the
// end); none when `text` does not hold the marker.
std::optional<std::string> afterMarker(std::string_view text, std::string_view marker) {
    auto payload = markerPayload(text, marker);
    if (!payload) return std::nullopt;
    return std::string(*payload);
}

// The audio and radio player, unless one is open already.
void musicplayer(CommandContext& main, const CommandRequest& command) {
    auto launch = parseMusicPlayer(command.parsed, playerLayout(), main.audio());
    if (!launch) return;
    if (main.audio().checkFristTimeClick) {
        // The player screen is open already.
        hidePageLoader(main);
        return;
    }
    launch->ReadPage = main.webView();
    // The screen hands its player and its track back to the main screen.
    std::weak_ptr<CommandContext> opener = main.later();
    launch->sendcontroller = {
        .handBackAudioPlayer =
            [opener](std::shared_ptr<platform::AudioPlayer> player) {
                if (auto screen = opener.lock()) screen->handBackAudioPlayer(std::move(player));
            },
        .setTrackCount =
            [opener](std::int64_t index) {
                if (auto screen = opener.lock()) screen->setTrackCount(index);
            },
    };
    hidePageLoader(main);
    // Open from the moment it came up until its own close; a refused screen
    // leaves the next radio link free to open it.
    main.present(std::make_shared<AVPlayerSampleViewController>(std::move(*launch)), true,
                 [&main] { main.setCheckFristTimeClick(true); });
}

// Pauses the player the audio screen handed back when it closed.
void exitmusicplayer(CommandContext& main, const CommandRequest&) {
    if (main.audio().avplayer) main.audio().avplayer->pause();
}

namespace fs = std::filesystem;

void sendScreenView(const std::string& name) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(name));
}

// The network video player's launcher, which opens the player itself.
void openvideoplayer(CommandContext& main, const CommandRequest& command) {
    auto launch = parseOpenVideoPlayer(command.parsed);
    if (!launch) return;
    main.present(std::make_shared<PlayerCallViewController>(std::move(*launch)), true);
}

// The video recorder, shown without animation.
void videorecoder(CommandContext& main, const CommandRequest& command) {
    sendScreenView("Video Recorder Screen");
    auto launch = parseVideoRecorder(command.parsed);
    if (!launch) return;
    main.present(std::make_shared<XViewController>(std::move(*launch)), false);
}

// The sound recorder, once the recordings folder is there.
void record(CommandContext& main, const CommandRequest& command) {
    sendScreenView(platform::localized("Brivanto Recorder  Screen"));
    fs::path documents = platform::Sandbox::current().documents();
    platform::files::makeFolders(documents / "Recordings", 0777);
    auto launch = parseRecord(command.parsed, main.configuration().m_pAppName);
    if (!launch) return;
    main.present(std::make_shared<RecoderViewController>(std::move(*launch)), true);
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"musicplayer", &musicplayer},
        {"exitmusicplayer", &exitmusicplayer},
        {"openvideoplayer", &openvideoplayer},
        {"videorecoder", &videorecoder},
        {"record", &record},
    };
    return list;
}

// ---- the parses ----

std::optional<AVPlayerSampleViewController::Launch> parseMusicPlayer(const ParsedCommand& parsed, std::string nibName,
                                                                     const AudioHandBack& handBack) {
    const auto& fields = parsed.fields;
    if (fields.size() < 5) return std::nullopt;
    AVPlayerSampleViewController::Launch launch;
    launch.nibName = std::move(nibName);
    launch.songArray = splitFields(fields[0], ",");
    launch.songArrayTitle = splitFields(fields[1], ",");
    launch.imageUrl = fields[3];
    const std::string& appField = fields[4];
    launch.appName = decodedUtf8OrEmpty(appField.substr(0, appField.find(kDisableAutoalbum)));
    launch.disableAutoalbum = afterMarker(appField, kDisableAutoalbum).value_or("0");
    if (fields.size() > 5)
        if (auto dates = decodedUtf8(fields[5])) launch.pubDateArray = splitFields(*dates, ",");

    const std::string& type = fields[2];
    if (type.find(kCustomRadio) == std::string::npos) {
        launch.audioType = type;
    } else {
        launch.audioType = std::string(kCustomRadio);
        if (auto station = afterMarker(type, kCustomRadio); station && !station->empty())
            launch.audioSongType = *station;
    }
    // The hand-back index is offered; the screen starts from its first track
    // when it loads (its own list may be shorter).
    if (handBack.checkvalue) launch.TrackCount = handBack.TrackCount_avplayer;
    return launch;
}

std::optional<PlayerCallViewController::Launch> parseOpenVideoPlayer(const ParsedCommand& parsed) {
    if (parsed.fields.size() < 3) return std::nullopt;
    PlayerCallViewController::Launch launch;
    launch.nibName = "PlayerCallViewController";
    launch.openAutoPlay = decodedUtf8(parsed.fields[2]);
    launch.url = parsed.fields[0];
    return launch;
}

std::optional<XViewController::Launch> parseVideoRecorder(const ParsedCommand& parsed) {
    return XViewController::Launch{.appName = decodedAscii(parsed.payload).value_or("")};
}

std::optional<RecoderViewController::Launch> parseRecord(const ParsedCommand&, std::string appName) {
    return RecoderViewController::Launch{.appName = std::move(appName)};
}

}  // namespace tovimar::router::media
