#include "platform/media/AudioRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/media/FFmpegLog.h"
#include "platform/media/FileOutput.h"
#include "platform/media/Microphone.h"
#include "platform/services/AudioSession.h"
#include "platform/services/DeviceStorage.h"

namespace platform::media {

namespace fs = std::filesystem;

namespace {

constexpr double kPaceSeconds = 0.1;
// The most samples encoded before they are written: a step's packets always
// fit in the file's write buffer, so the buffer never writes a packet in part.
constexpr int kStepSamples = 4096;

// The encoder of the settings, or none when they ask for something not recorded here.
const AVCodec* encoderFor(const AudioRecordSettings& s, AVSampleFormat& format) {
    if (s.formatID == "ima4") {
        format = AV_SAMPLE_FMT_S16P;
        return avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_QT);
    }
    if (s.formatID != "lpcm") return nullptr;
    if (s.linearPCMIsFloat && s.linearPCMBitDepth == 32) {
        format = AV_SAMPLE_FMT_FLT;
        return avcodec_find_encoder(s.linearPCMIsBigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE);
    }
    if (!s.linearPCMIsFloat && s.linearPCMBitDepth == 16) {
        format = AV_SAMPLE_FMT_S16;
        return avcodec_find_encoder(s.linearPCMIsBigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE);
    }
    return nullptr;
}

}  // namespace

// The open file and its encoder.
struct AudioRecorder::Encoder {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int frameSize = 1024;
    std::int64_t packetBytes = 0;  // the bytes of one encoded frame (constant for these codecs)
    std::int64_t pts = 0;
    std::vector<std::int16_t> pending;  // interleaved stereo from the microphone
    bool failed = false;
    int error = 0;             // the FFmpeg error of what failed (AVERROR(errno) for the file's)
    bool madeFile = false;     // the file was not there before open
    std::int64_t written = 0;  // the file's bytes at its last flush that wrote them all

    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (out) {
            closeFileOutput(out);
            avformat_free_context(out);
        }
    }

    bool open(const fs::path& path, const AudioRecordSettings& s) {
        AVSampleFormat format = AV_SAMPLE_FMT_S16;
        const AVCodec* encoder = encoderFor(s, format);
        if (!encoder || avformat_alloc_output_context2(&out, nullptr, "caf", path.c_str()) < 0 || !out) return false;
        codec = avcodec_alloc_context3(encoder);
        if (!codec) return false;
        codec->sample_rate = static_cast<int>(s.sampleRate);
        av_channel_layout_default(&codec->ch_layout, s.numberOfChannels);
        codec->sample_fmt = format;
        codec->time_base = AVRational{1, codec->sample_rate};
        if (avcodec_open2(codec, encoder, nullptr) < 0) return false;
        frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        stream = avformat_new_stream(out, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
        stream->time_base = codec->time_base;
        std::error_code ec;
        madeFile = !fs::exists(fs::symlink_status(path, ec));
        if (!openFileOutput(out, path)) return failedWith(AVERROR(errno ? errno : EIO));
        if (int e = avformat_write_header(out, nullptr); e < 0) return failedWith(e);
        packetBytes =
            static_cast<std::int64_t>(stream->codecpar->block_align) * (codec->frame_size > 0 ? 1 : frameSize);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        return frame && packet && flush();
    }

    bool failedWith(int averror) {
        error = averror;
        return false;
    }

    // Hands what is encoded to the file; false when it cannot be written.
    bool flush() {
        avio_flush(out->pb);
        if (out->pb->error < 0) {
            failed = true;
            error = out->pb->error;
        }
        if (!failed) written = size();
        return !failed;
    }

    // Whether the file system had no room for what failed to be written.
    bool noRoom() const { return error == AVERROR(ENOSPC) || error == AVERROR(EDQUOT); }

    // The bytes of the file so far, written or on their way (avio_tell, which
    // would call FFmpeg past the table of FFmpegLibraries.h).
    std::int64_t size() const { return avio_seek(out->pb, 0, SEEK_CUR); }

    // The bytes the packets of `count` more samples take.
    std::int64_t bytesFor(int count) const {
        return (static_cast<std::int64_t>(pending.size() / 2) + count) / frameSize * packetBytes;
    }

    bool drain() {
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_write_frame(out, packet) < 0) return false;
        }
        return true;
    }

    // Encodes one frame: frameSize samples of `pending` from the sample pair at `from`.
    bool encodeFrame(std::size_t from) {
        av_frame_unref(frame);
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = frameSize;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) return false;
        const int channels = codec->ch_layout.nb_channels;
        for (int i = 0; i < frameSize; ++i) {
            std::int16_t left = pending[from + 2 * i], right = pending[from + 2 * i + 1];
            for (int c = 0; c < channels; ++c) {
                std::int16_t v = channels == 1 ? static_cast<std::int16_t>((left + right) / 2) : (c == 0 ? left : right);
                switch (codec->sample_fmt) {
                    case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(frame->data[c])[i] = v; break;
                    case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[i * channels + c] = v / 32768.0f; break;
                    default: reinterpret_cast<std::int16_t*>(frame->data[0])[i * channels + c] = v; break;
                }
            }
        }
        frame->pts = pts;
        pts += frameSize;
        return avcodec_send_frame(codec, frame) >= 0 && drain();
    }

    // Encodes the whole frames of what is pending with `stereo` (`count` pairs);
    // what is left of a frame waits for the next samples. (What the frames
    // took goes from `pending` at once at the end, not frame by frame.)
    void take(const std::int16_t* stereo, int count) {
        if (failed) return;
        pending.insert(pending.end(), stereo, stereo + 2 * count);
        const std::size_t frame = static_cast<std::size_t>(frameSize) * 2;
        std::size_t from = 0;
        for (; !failed && pending.size() - from >= frame; from += frame) failed = !encodeFrame(from);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(from));
    }

    // The last partial frame padded with silence, the encoder drained, the file finished.
    bool finish() {
        if (!failed && !pending.empty()) {
            pending.resize(static_cast<std::size_t>(frameSize) * 2, 0);
            failed = !encodeFrame(0);
            pending.clear();
        }
        if (!failed) {
            avcodec_send_frame(codec, nullptr);
            failed = !drain();
        }
        bool ok = !failed && av_write_trailer(out) >= 0;
        return closeFileOutput(out) && ok;
    }
};

std::shared_ptr<AudioRecorder> AudioRecorder::create(const Url& url, const AudioRecordSettings& settings,
                                                     ui::Error* error) {
    auto fail = [&](const std::string& text) -> std::shared_ptr<AudioRecorder> {
        if (error) *error = ui::Error{"AudioRecorder", -1, text, url.absoluteString()};
        return nullptr;
    };
    if (!url.isLocalFileUrl()) return fail("not a file URL of this device");
    AVSampleFormat format;
    if (!encoderFor(settings, format)) return fail("no encoder for these settings");
    if (settings.sampleRate != Microphone::kSampleRate) return fail("the microphone records at 44.1 kHz only");
    if (settings.numberOfChannels != 1 && settings.numberOfChannels != 2) return fail("one or two channels only");
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(url, settings));
}

AudioRecorder::AudioRecorder(Url url, AudioRecordSettings settings)
    : url_(std::move(url)), settings_(std::move(settings)) {}

AudioRecorder::~AudioRecorder() {
    if (encoder_) finish();
}

std::optional<double> roomForTake(const fs::path& file) {
    auto free = DeviceStorage::current().freeBytes(file);
    if (!free) return std::nullopt;
    return *free - Settings::number(kRecorderFreeSpaceReserveKey);
}

bool AudioRecorder::prepareToRecord() {
    if (encoder_) return !encoder_->failed;
    routeFFmpegLog();
    auto encoder = std::make_unique<Encoder>();
    if (!encoder->open(url_.path(), settings_)) {
        const bool noRoom = encoder->noRoom(), made = encoder->madeFile && encoder->out && encoder->out->pb;
        encoder.reset();  // closes the file
        if (made) files::remove(url_.path());
        fail(noRoom ? AudioRecorderEnd::NoRoom : AudioRecorderEnd::WriteFailed, "could not start");
        return false;
    }
    encoder_ = std::move(encoder);
    return true;
}

bool AudioRecorder::record() {
    if (recording_) return true;
    if (!prepareToRecord()) return false;
    // A take starts only with room for its first step, as every step needs.
    AudioRecorderEnd limit = AudioRecorderEnd::NoRoom;
    if (encoder_->bytesFor(kStepSamples) + encoder_->packetBytes > room(limit)) {
        fail(limit, "could not start");
        return false;
    }
    error_.reset();
    recording_ = true;
    audioUse_ = AudioSession::sharedInstance().beginUse(AudioUse::Recording);
    startedAt_ = RunLoop::main().awakeTime();
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    pace_ = RunLoop::main().every(kPaceSeconds, [weak] {
        auto r = weak.lock();
        if (!r) return;
        r->catchUp();
        // Ended here, by itself: the delegate hears of it (a pause or a stop that
        // ends it is the caller's own doing).
        if (!r->recording_ && r->error_)
            if (auto d = r->delegate.lock()) d->audioRecorderDidFinishRecording(*r, false);
    });
    return true;
}

double AudioRecorder::currentTime() const {
    return recordedBefore_ + (recording_ ? RunLoop::main().awakeTime() - startedAt_ : 0);
}

void AudioRecorder::catchUp() {
    if (!recording_ || !encoder_) return;
    auto target = static_cast<std::int64_t>(std::floor(currentTime() * Microphone::kSampleRate + 1e-6));
    std::vector<std::int16_t> samples;
    AudioRecorderEnd limit = AudioRecorderEnd::NoRoom;
    std::int64_t left = samplesTaken_ < target ? room(limit) : 0;
    while (samplesTaken_ < target) {
        int count = static_cast<int>(std::min<std::int64_t>(target - samplesTaken_, kStepSamples));
        // The step and the padded last frame that stop adds must fit.
        const std::int64_t bytes = encoder_->bytesFor(count);
        if (bytes + encoder_->packetBytes > left) return endWithError(limit);
        left -= bytes;
        samples.resize(static_cast<std::size_t>(count) * 2);
        Microphone::current().samples(samplesTaken_, count, samples.data());
        encoder_->take(samples.data(), count);
        samplesTaken_ += count;
        if (!encoder_->flush()) return endWithError(AudioRecorderEnd::WriteFailed);
    }
}

std::int64_t AudioRecorder::room(AudioRecorderEnd& limit) const {
    limit = AudioRecorderEnd::NoRoom;
    double room = roomForTake(url_.path()).value_or(std::numeric_limits<double>::infinity());
    const double cap = Settings::givenNumber(kRecorderMaxTakeBytesKey).value_or(std::numeric_limits<double>::infinity()) -
                       static_cast<double>(encoder_->size());
    if (cap < room) {
        room = cap;
        limit = AudioRecorderEnd::SizeCap;
    }
    if (room <= 0) return 0;
    return room >= 0x1p62 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(room);
}

void AudioRecorder::fail(AudioRecorderEnd why, const char* when) {
    const char* text = why == AudioRecorderEnd::SizeCap
                           ? "the take reached its size cap (recorder.maxTakeBytes)"
                       : why == AudioRecorderEnd::NoRoom
                           ? "no room left for the recording (the free space less recorder.freeSpaceReserveBytes)"
                           : "the recording could not be written";
    debugLog("The recording %s: %s", when, text);
    error_ = ui::Error{"AudioRecorder", static_cast<int>(why), text, url_.absoluteString()};
}

void AudioRecorder::endWithError(AudioRecorderEnd why) {
    fail(why, "stopped");
    stopCapturing(static_cast<double>(samplesTaken_) / Microphone::kSampleRate);
    finish();
}

void AudioRecorder::stopCapturing(double recorded) {
    recordedBefore_ = recorded;
    recording_ = false;
    audioUse_.reset();
    pace_.cancel();
}

void AudioRecorder::pause() {
    if (!recording_) return;
    catchUp();
    if (recording_) stopCapturing(currentTime());
}

void AudioRecorder::stop() {
    if (recording_) pause();
    if (encoder_) finish();
}

void AudioRecorder::finish() {
    const bool whole = encoder_->finish();
    // A file that could not be written may end inside a packet: it is cut back
    // to the packets written whole, which its header counts to the end.
    if (!whole && encoder_->written > 0) {
        std::error_code ec;
        if (fs::file_size(url_.path(), ec) > static_cast<std::uintmax_t>(encoder_->written))
            files::resize(url_.path(), static_cast<std::uintmax_t>(encoder_->written));
    }
    encoder_.reset();
}

bool AudioRecorder::deleteRecording() {
    if (recording_) return false;
    return files::remove(url_.path());
}

}  // namespace platform::media
