#pragma once
// The picture of a video at one moment, as a viewer sees it then: the frame
// of its video stream that starts last at or before that moment. The players
// keep no pictures while they play (they decode far ahead of what shows); the
// frame is decoded when the screen is drawn, from a fresh input of the same
// media, and turned into RGBA.

#include <optional>

#include "platform/media/MediaDecodeThread.h"
#include "platform/ui/Image.h"

extern "C" {
struct AVFrame;
}

namespace platform::media {

// The frame of the media that `opener` opens (with `options`) that shows at
// `seconds` from the start (the first frame when none starts that early).
// None when the media has no video that can be decoded, or when it cannot be
// read within the options' time-out.
std::optional<ui::Image::Pixels> videoFrameAt(const MediaDecodeThread::Opener& opener, const MediaOpenOptions& options,
                                              double seconds);

// A decoded frame as RGBA: 8-bit YUV (planar, semi-planar or packed, any
// chroma subsampling; limited or full range, BT.601 or BT.709), grey or RGB.
// None for other pixel formats (high bit depths, palettes, hardware frames).
std::optional<ui::Image::Pixels> rgbaOfFrame(const AVFrame& frame);

}  // namespace platform::media
