// The handlers of the audio and video commands. Each is a function of this
// file offered in `handlers()` under its command's name.

#include "router/MediaCommands.h"

#include <filesystem>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "media/PlayerCallViewController.h"
#include "media/RecoderViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Analytics.h"
#include "platform/text/Localization.h"
#include "router/Payload.h"

namespace tovimar::router::media {

namespace {

namespace fs = std::filesystem;

void sendScreenView(const std::string& name) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(name));
}

// The network video player's launcher: the video's URL as the page sent it
// (field 0) and the auto-play flag, decoded (field 2).
void openvideoplayer(MainViewController& main, const CommandRequest& command) {
    if (auto* app = AppDelegate::shared()) app->checkVar = "YES";
    auto launcher = std::make_shared<PlayerCallViewController>("PlayerCallViewController");
    launcher->openAutoPlay = decodedUtf8(command.field(2));
    launcher->url = command.field(0);
    main.presentViewController(launcher, true);
}

// The video recorder, titled with the payload read as ASCII.
void videorecoder(MainViewController& main, const CommandRequest& command) {
    sendScreenView("Video Recorder Screen");
    auto recorder = std::make_shared<XViewController>();
    recorder->appName = decodedAscii(command.payload()).value_or("");
    recorder->mainView = std::static_pointer_cast<MainViewController>(main.shared_from_this());
    main.presentViewController(recorder, false);
}

// The sound recorder, once the recordings folder is there.
void record(MainViewController& main, const CommandRequest&) {
    sendScreenView(platform::localized("Brivanto Recorder  Screen"));
    fs::path documents = platform::Sandbox::current().documents();
    std::error_code ec;
    fs::create_directories(documents / "Recordings", ec);
    auto recorder = std::make_shared<RecoderViewController>();
    recorder->appName = main.m_pAppName;
    main.presentViewController(recorder, true);
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"openvideoplayer", &openvideoplayer},
        {"videorecoder", &videorecoder},
        {"record", &record},
    };
    return list;
}

}  // namespace tovimar::router::media
