// The video engine and the sound recorder beside bare FFmpeg:
// - preparing a 5-second MPEG-4/AAC movie with the engine (the opening rule,
//   the decoding thread opening its decoders, the prepared report on the main
//   loop) beside bare avformat_open_input + avformat_find_stream_info, on the
//   real clock as on a device: the virtual clock also waits, before it reports
//   anything, until the decoding thread has decoded its read-ahead (so that a
//   test sees the same state on every run), which is no part of preparing;
// - recording 10 seconds of a tone into a CAF file of IMA ADPCM with the
//   recorder (paced by the virtual clock, the microphone's samples, the
//   encoder, the muxer) beside a bare encode loop writing the same file.
// Each "ratio" benchmark runs both in turn and reports ours over bare.

#include <benchmark/benchmark.h>

#include "PairedTiming.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/FFmpegVideoPlayer.h"
#include "platform/media/Microphone.h"
#include "platform/ui/View.h"
#include "support/MediaFiles.h"
#include "support/ScratchEnvironment.h"

namespace {

namespace fs = std::filesystem;

// One app environment, with the movie in its Documents.
struct World {
    tovimar::test::ScratchEnvironment scratch;
    fs::path movie;
    explicit World(platform::RunLoop::ClockKind clock) : scratch(clock) {
        fs::create_directories(scratch.env().sandbox().documents());
        movie = scratch.env().sandbox().documents() / "clip.mp4";
        tovimar::test::MovieFile spec;
        spec.seconds = 5;
        spec.width = 320;
        spec.height = 240;
        spec.framesPerSecond = 25;
        if (!tovimar::test::writeMovie(movie, spec)) std::abort();
        av_log_set_level(AV_LOG_QUIET);
    }
};

// The recording is paced by the virtual clock.
World& world() {
    static World w(platform::RunLoop::ClockKind::Virtual);
    return w;
}

World& realWorld() {
    static World w(platform::RunLoop::ClockKind::Real);
    return w;
}

class Prepared : public platform::media::VideoPlayerDelegate {
public:
    bool done = false;
    void prepared() override { done = true; }
    void failed(const platform::ui::Error&) override { done = true; }
};

bool prepareWithEngine() {
    auto& loop = realWorld().scratch.loop();
    auto engine = std::make_shared<platform::media::FFmpegVideoPlayer>();
    auto carrier = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 320, 240));
    auto delegate = std::make_shared<Prepared>();
    engine->setupPlayerWithCarrierView(carrier, delegate);
    engine->setDataSource("clip.mp4");
    engine->prepareAsync();
    loop.runUntil([&] { return delegate->done; }, 10);
    bool ok = engine->getDuration() > 0;
    engine->unSetupPlayer();
    return ok;
}

bool prepareBare() {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, realWorld().movie.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(context, nullptr) >= 0;
    avformat_close_input(&context);
    return ok;
}

constexpr double kRecordSeconds = 10;

bool recordWithRecorder() {
    auto& env = world().scratch.env();
    platform::media::Microphone::current().hearTone(440);
    fs::path file = env.sandbox().documents() / "take.caf";
    platform::media::AudioRecordSettings settings;
    auto recorder = platform::media::AudioRecorder::create(platform::Url::fileUrl(file.string()), settings);
    if (!recorder || !recorder->record()) return false;
    env.runLoop().advance(kRecordSeconds);
    recorder->stop();
    return fs::file_size(file) > 0;
}

// The same samples encoded with the same codec into the same muxer, in one loop.
bool recordBare() {
    fs::path file = world().scratch.env().sandbox().documents() / "bare.caf";
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "caf", file.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_QT);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = 44100;
    av_channel_layout_default(&c->ch_layout, 2);
    c->sample_fmt = AV_SAMPLE_FMT_S16P;
    c->time_base = AVRational{1, 44100};
    bool ok = avcodec_open2(c, codec, nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = ok && stream && avcodec_parameters_from_context(stream->codecpar, c) >= 0;
    if (stream) stream->time_base = c->time_base;
    ok = ok && avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const auto total = static_cast<std::int64_t>(kRecordSeconds * 44100);
    for (std::int64_t done = 0; ok && done < total; done += c->frame_size) {
        av_frame_unref(frame);
        frame->format = c->sample_fmt;
        frame->sample_rate = 44100;
        frame->nb_samples = c->frame_size;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < c->frame_size; ++i) {
            auto v =
                static_cast<std::int16_t>(16383 * std::sin(2 * M_PI * 440 * static_cast<double>(done + i) / 44100));
            reinterpret_cast<std::int16_t*>(frame->data[0])[i] = v;
            reinterpret_cast<std::int16_t*>(frame->data[1])[i] = v;
        }
        frame->pts = done;
        ok = ok && avcodec_send_frame(c, frame) >= 0;
        while (ok && avcodec_receive_packet(c, packet) >= 0) {
            av_packet_rescale_ts(packet, c->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_write_frame(out, packet) >= 0;
        }
    }
    if (ok) ok = av_write_trailer(out) >= 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

template <class Ours, class Bare>
void ratio(benchmark::State& state, Ours ours, Bare bare) {
    if (!ours() || !bare()) {
        state.SkipWithError("a run failed");
        return;
    }
    bench::timeInTurn(
        state, bench::kMicroseconds, "ours", "bare", [&] { benchmark::DoNotOptimize(ours()); },
        [&] { benchmark::DoNotOptimize(bare()); });
}

void BM_EnginePrepareOverBareProbe(benchmark::State& state) { ratio(state, prepareWithEngine, prepareBare); }
BENCHMARK(BM_EnginePrepareOverBareProbe)->Unit(benchmark::kMicrosecond);

void BM_CafRecordingOverBareEncodeLoop(benchmark::State& state) { ratio(state, recordWithRecorder, recordBare); }
BENCHMARK(BM_CafRecordingOverBareEncodeLoop)->Unit(benchmark::kMillisecond);

}  // namespace
