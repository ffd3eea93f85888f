#include "platform/media/VideoFrames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/media/FFmpegLibraries.h"

namespace platform::media {

namespace {

// Takes the video frames a decoding thread hands over from the moment its
// seek lands: the last one that starts at or before `seconds` is kept (as a
// reference, not a copy), and the first one after it, or the end of the
// stream, or a failure ends the catch.
class FrameCatch : public MediaDecodeThread::Listener {
public:
    explicit FrameCatch(double seconds) : seconds_(seconds) {}
    ~FrameCatch() override { av_frame_free(&kept_); }

    void failed(const std::string&) override { finish(); }
    void seeked(std::uint64_t, double) override {
        // Landed, or the input cannot seek and is read from where it stands.
        std::lock_guard<std::mutex> lock(mutex_);
        landed_ = true;
    }
    void frame(const AVFrame& frame, const AVStream& stream, double start) override {
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!landed_ || done_) return;
        const bool later = start > seconds_ + 1e-6;
        if (later && kept_) return finishLocked();
        av_frame_free(&kept_);
        kept_ = av_frame_clone(&frame);
        if (later) finishLocked();
    }
    void buffered(std::uint64_t, double, bool endOfStream) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (endOfStream && landed_) finishLocked();
    }

    // Waits until the catch ends or `timeoutSeconds` pass; the frame kept, if any.
    const AVFrame* wait(double timeoutSeconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return done_; });
        return done_ ? kept_ : nullptr;
    }

private:
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        finishLocked();
    }
    void finishLocked() {
        done_ = true;
        changed_.notify_all();
    }

    const double seconds_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool landed_ = false;
    bool done_ = false;
    AVFrame* kept_ = nullptr;
};

unsigned char clampByte(double v) { return static_cast<unsigned char>(std::clamp(v + 0.5, 0.0, 255.0)); }

}  // namespace

std::optional<ui::Image::Pixels> videoFrameAt(const MediaDecodeThread::Opener& opener, const MediaOpenOptions& options,
                                              double seconds) {
    if (!opener) return std::nullopt;
    seconds = std::max(0.0, seconds);
    FrameCatch caught(seconds);
    MediaDecodeThread::Options decoding;
    decoding.decodeAudio = false;
    decoding.decodeVideo = true;
    decoding.readAheadSeconds = 1;
    decoding.open = options;
    MediaDecodeThread thread(opener, decoding, caught);
    thread.setPlayhead(seconds);
    // Every frame from the key frame before the moment on: none is dropped.
    thread.seek(1, seconds, seconds + 1);
    const AVFrame* frame = caught.wait(options.timeoutSeconds);
    // No listener call runs once stop() has returned: the catch is read alone.
    thread.stop();
    return frame ? rgbaOfFrame(*frame) : std::nullopt;
}

std::optional<ui::Image::Pixels> rgbaOfFrame(const AVFrame& frame) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!desc || !ui::Image::decodableSize(frame.width, frame.height)) return std::nullopt;
    constexpr std::uint64_t kRefused = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL |
                                       AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT;
    if (desc->flags & kRefused || desc->nb_components < 1) return std::nullopt;
    for (int c = 0; c < desc->nb_components; ++c)
        if (desc->comp[c].depth != 8 || desc->comp[c].shift != 0 || !frame.data[desc->comp[c].plane])
            return std::nullopt;
    const bool rgb = desc->flags & AV_PIX_FMT_FLAG_RGB;
    const bool colour = desc->nb_components >= 3;
    const bool alpha = desc->flags & AV_PIX_FMT_FLAG_ALPHA;
    const int alphaIndex = desc->nb_components - 1;
    // Component c of the pixel at (x, y); the chroma of YUV is subsampled.
    auto sample = [&](int c, int x, int y) -> double {
        const AVComponentDescriptor& comp = desc->comp[c];
        if (!rgb && colour && (c == 1 || c == 2)) {
            x >>= desc->log2_chroma_w;
            y >>= desc->log2_chroma_h;
        }
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * frame.linesize[comp.plane] +
                                  static_cast<std::ptrdiff_t>(x) * comp.step + comp.offset;
        return frame.data[comp.plane][at];
    };
    const bool full = frame.color_range == AVCOL_RANGE_JPEG || std::strncmp(desc->name, "yuvj", 4) == 0;
    // Red from Cr, green from Cb and Cr, blue from Cb.
    const bool hd = frame.colorspace == AVCOL_SPC_BT709;
    const double rv = hd ? 1.5748 : 1.402, gu = hd ? 0.187324 : 0.344136, gv = hd ? 0.468124 : 0.714136,
                 bu = hd ? 1.8556 : 1.772;

    ui::Image::Pixels out;
    out.width = frame.width;
    out.height = frame.height;
    out.rgba.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
    unsigned char* px = out.rgba.data();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x, px += 4) {
            double r, g, b;
            if (rgb) {
                r = sample(0, x, y), g = sample(1, x, y), b = sample(2, x, y);
            } else {
                double luma = sample(0, x, y);
                if (!full) luma = (luma - 16) * 255.0 / 219.0;
                double cb = 0, cr = 0;
                if (colour) {
                    cb = sample(1, x, y) - 128, cr = sample(2, x, y) - 128;
                    if (!full) cb *= 255.0 / 224.0, cr *= 255.0 / 224.0;
                }
                r = luma + rv * cr, g = luma - gu * cb - gv * cr, b = luma + bu * cb;
            }
            px[0] = clampByte(r);
            px[1] = clampByte(g);
            px[2] = clampByte(b);
            px[3] = alpha ? static_cast<unsigned char>(sample(alphaIndex, x, y)) : 255;
        }
    return out;
}

}  // namespace platform::media
