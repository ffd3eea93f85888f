// A minute of playback through the audio player stand-in (the item opened by
// the opening rule, decoded on its worker thread to the null sink with
// resampling, the player's clock moved on the virtual clock in quarter-second
// turns, each turn waiting for the decoder's hand-overs) beside a bare FFmpeg
// loop that opens, decodes and resamples the same file. The last benchmark
// runs both in turn and reports their ratio as the counter "ratio".

#include <benchmark/benchmark.h>

#include "FileInTempFolder.h"
#include "PairedTiming.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/AudioPlayer.h"
#include "support/MediaFiles.h"
#include "support/ScratchEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 60;

// The tone, written once into a temporary folder removed at exit.
const fs::path& mediaFile() {
    static const bench::FileInTempFolder tone("minute.mp3", [](const fs::path& file) {
        tovimar::test::ToneFile spec;
        spec.seconds = kSeconds;
        spec.tags = {{"title", "A Minute"}, {"artist", "Bench"}};
        return tovimar::test::writeTone(file, spec);
    });
    return tone.file;
}

// Plays the file to its end through the player; the seconds played.
double playThroughPlayer(const fs::path& file) {
    tovimar::test::ScratchEnvironment scratch;
    auto& loop = scratch.loop();
    auto player = platform::AudioPlayer::playerWithPlayerItem(
        platform::AudioPlayerItem::itemWithURL(platform::Url::fileUrl(file.string()), {file.parent_path()}));
    auto settled = [] { return platform::AudioPlayerItem::loadingCount() == 0; };
    loop.runUntil(settled, 30);
    if (player->status() != platform::PlayerStatus::ReadyToPlay) return 0;
    player->play();
    for (int turn = 0; turn < 4 * 2 * kSeconds && player->rate() > 0; ++turn) {
        loop.advance(0.25);
        loop.runUntil(settled, 30);
    }
    return player->currentTime().toSeconds();
}

// Opens, decodes and resamples (to 44.1 kHz stereo 16-bit, as the null sink
// does) the whole file with FFmpeg alone; the samples made.
std::int64_t decodeBare(const fs::path& file) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return 0;
    std::int64_t samples = 0;
    const AVCodec* codec = nullptr;
    int stream = -1;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    std::uint8_t* out = nullptr;
    int outCapacity = 0;
    if (avformat_find_stream_info(format, nullptr) < 0) goto done;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) goto done;
    decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    if (avcodec_open2(decoder, codec, nullptr) < 0) goto done;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &decoder->ch_layout, decoder->sample_fmt,
                            decoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0)
        goto done;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0) {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                int needed = swr_get_out_samples(resampler, frame->nb_samples);
                if (needed > outCapacity) {
                    av_freep(&out);
                    av_samples_alloc(&out, nullptr, 2, needed, AV_SAMPLE_FMT_S16, 0);
                    outCapacity = needed;
                }
                int made = swr_convert(resampler, &out, needed, const_cast<const std::uint8_t**>(frame->extended_data),
                                       frame->nb_samples);
                if (made > 0) samples += made;
            }
        }
        av_packet_unref(packet);
    }
done:
    av_freep(&out);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return samples;
}

void BM_MinuteThroughPlayer(benchmark::State& state) {
    const auto& file = mediaFile();
    if (playThroughPlayer(file) < kSeconds - 1) state.SkipWithError("the player did not play to the end");
    for (auto _ : state) benchmark::DoNotOptimize(playThroughPlayer(file));
}
BENCHMARK(BM_MinuteThroughPlayer)->Unit(benchmark::kMillisecond);

void BM_MinuteBareDecodeLoop(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    const auto& file = mediaFile();
    if (decodeBare(file) == 0) state.SkipWithError("the file did not decode");
    for (auto _ : state) benchmark::DoNotOptimize(decodeBare(file));
}
BENCHMARK(BM_MinuteBareDecodeLoop)->Unit(benchmark::kMillisecond);

// Both in turn on each iteration; "ratio" is the player's time over the bare loop's.
void BM_PlayerOverBareDecode(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    const auto& file = mediaFile();
    bench::timeInTurn(
        state, bench::kMilliseconds, "player", "bare", [&] { benchmark::DoNotOptimize(playThroughPlayer(file)); },
        [&] { benchmark::DoNotOptimize(decodeBare(file)); });
}
BENCHMARK(BM_PlayerOverBareDecode)->Unit(benchmark::kMillisecond);

}  // namespace
