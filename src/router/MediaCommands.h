#pragma once
// Handlers of the audio and video commands, which open the players and
// recorders of src/media or pause the audio kept by the main screen:
// `openvideoplayer`, `videorecoder`, `record`, `musicplayer`,
// `exitmusicplayer`. The parses below cut a command into the value its screen
// is made from; they read nothing but their arguments.

#include <optional>
#include <span>
#include <string>

#include "app/ScreenState.h"
#include "media/AVPlayerSampleViewController.h"
#include "media/PlayerCallViewController.h"
#include "media/RecoderViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "router/CommandTable.h"

namespace tovimar::router::media {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

// `musicplayer`: tracks, titles, type, artwork, the app name (with an optional
// "disableAutoalbum" flag) and the dates, for the layout `nibName` the device
// calls for. A player handed back before (`handBack.checkvalue`) offers its
// track index. None with fewer than five fields. The live links (`ReadPage`,
// `sendcontroller`) are the handler's.
std::optional<AVPlayerSampleViewController::Launch> parseMusicPlayer(const ParsedCommand& parsed, std::string nibName,
                                                                     const AudioHandBack& handBack);

// `openvideoplayer`: the video's URL as the page sent it (field 0) and the
// auto-play flag, decoded (field 2). None with fewer than three fields.
std::optional<PlayerCallViewController::Launch> parseOpenVideoPlayer(const ParsedCommand& parsed);

// `videorecoder`: the title is the payload read as ASCII (empty when it does not decode).
std::optional<XViewController::Launch> parseVideoRecorder(const ParsedCommand& parsed);

// `record`: the payload is not read; the title is the app's name.
std::optional<RecoderViewController::Launch> parseRecord(const ParsedCommand& parsed, std::string appName);

}  // namespace tovimar::router::media
