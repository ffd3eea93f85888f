#pragma once
// FFmpeg's libraries, opened the first time the media layer calls them rather
// than when the program starts: with their codecs they are about two thirds of
// the shared libraries the app would otherwise load at every start, and most
// runs never play, probe or record anything.
//
// The media layer's sources include this header after FFmpeg's own; each
// FFmpeg function they call then goes through a table filled on first use
// (dlopen of the libraries these headers belong to); the redirections below are
// function-like macros, so only calls are redirected. Programs that call FFmpeg
// directly (the tests' media writer) link the libraries as usual; the table
// then finds them already loaded. A function added to the media layer goes into
// TOVIMAR_FFMPEG_FUNCTIONS and gets its #define below; one left out is an
// undefined symbol at link time (the platform library does not link FFmpeg), not
// a silent direct call.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#define TOVIMAR_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_default) \
    X(av_channel_layout_uninit) \
    X(av_dict_free) \
    X(av_dict_get) \
    X(av_dict_set) \
    X(av_dict_set_int) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_clone) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_unref) \
    X(av_free) \
    X(av_freep) \
    X(av_gettime_relative) \
    X(av_interleaved_write_frame) \
    X(av_log_format_line2) \
    X(av_log_set_callback) \
    X(av_malloc) \
    X(av_opt_get) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(av_packet_unref) \
    X(av_pix_fmt_desc_get) \
    X(av_read_frame) \
    X(av_strcasecmp) \
    X(av_strdup) \
    X(av_strerror) \
    X(av_write_frame) \
    X(av_write_trailer) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) \
    X(avcodec_find_encoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_copy) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_context) \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_open_input) \
    X(avformat_seek_file) \
    X(avformat_write_header) \
    X(avio_alloc_context) \
    X(avio_closep) \
    X(avio_context_free) \
    X(avio_feof) \
    X(avio_flush) \
    X(avio_open) \
    X(avio_seek) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_get_out_samples) \
    X(swr_init)

namespace platform::ffmpeg {

struct Functions {
#define TOVIMAR_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    TOVIMAR_FFMPEG_FUNCTIONS(TOVIMAR_FFMPEG_POINTER)
#undef TOVIMAR_FFMPEG_POINTER
};

// The table, filled on the first call (thread-safe). A library or function that
// cannot be found is a broken installation, as a missing library would be when
// linked: the program says which and stops.
const Functions& functions();

}  // namespace platform::ffmpeg

#define av_channel_layout_copy(...) (::platform::ffmpeg::functions().av_channel_layout_copy(__VA_ARGS__))
#define av_channel_layout_default(...) (::platform::ffmpeg::functions().av_channel_layout_default(__VA_ARGS__))
#define av_channel_layout_uninit(...) (::platform::ffmpeg::functions().av_channel_layout_uninit(__VA_ARGS__))
#define av_dict_free(...) (::platform::ffmpeg::functions().av_dict_free(__VA_ARGS__))
#define av_dict_get(...) (::platform::ffmpeg::functions().av_dict_get(__VA_ARGS__))
#define av_dict_set(...) (::platform::ffmpeg::functions().av_dict_set(__VA_ARGS__))
#define av_dict_set_int(...) (::platform::ffmpeg::functions().av_dict_set_int(__VA_ARGS__))
#define av_find_best_stream(...) (::platform::ffmpeg::functions().av_find_best_stream(__VA_ARGS__))
#define av_frame_alloc(...) (::platform::ffmpeg::functions().av_frame_alloc(__VA_ARGS__))
#define av_frame_clone(...) (::platform::ffmpeg::functions().av_frame_clone(__VA_ARGS__))
#define av_frame_free(...) (::platform::ffmpeg::functions().av_frame_free(__VA_ARGS__))
#define av_frame_get_buffer(...) (::platform::ffmpeg::functions().av_frame_get_buffer(__VA_ARGS__))
#define av_frame_unref(...) (::platform::ffmpeg::functions().av_frame_unref(__VA_ARGS__))
#define av_free(...) (::platform::ffmpeg::functions().av_free(__VA_ARGS__))
#define av_freep(...) (::platform::ffmpeg::functions().av_freep(__VA_ARGS__))
#define av_gettime_relative(...) (::platform::ffmpeg::functions().av_gettime_relative(__VA_ARGS__))
#define av_interleaved_write_frame(...) (::platform::ffmpeg::functions().av_interleaved_write_frame(__VA_ARGS__))
#define av_log_format_line2(...) (::platform::ffmpeg::functions().av_log_format_line2(__VA_ARGS__))
#define av_log_set_callback(...) (::platform::ffmpeg::functions().av_log_set_callback(__VA_ARGS__))
#define av_malloc(...) (::platform::ffmpeg::functions().av_malloc(__VA_ARGS__))
#define av_opt_get(...) (::platform::ffmpeg::functions().av_opt_get(__VA_ARGS__))
#define av_packet_alloc(...) (::platform::ffmpeg::functions().av_packet_alloc(__VA_ARGS__))
#define av_packet_free(...) (::platform::ffmpeg::functions().av_packet_free(__VA_ARGS__))
#define av_packet_rescale_ts(...) (::platform::ffmpeg::functions().av_packet_rescale_ts(__VA_ARGS__))
#define av_packet_unref(...) (::platform::ffmpeg::functions().av_packet_unref(__VA_ARGS__))
#define av_pix_fmt_desc_get(...) (::platform::ffmpeg::functions().av_pix_fmt_desc_get(__VA_ARGS__))
#define av_read_frame(...) (::platform::ffmpeg::functions().av_read_frame(__VA_ARGS__))
#define av_strcasecmp(...) (::platform::ffmpeg::functions().av_strcasecmp(__VA_ARGS__))
#define av_strdup(...) (::platform::ffmpeg::functions().av_strdup(__VA_ARGS__))
#define av_strerror(...) (::platform::ffmpeg::functions().av_strerror(__VA_ARGS__))
#define av_write_frame(...) (::platform::ffmpeg::functions().av_write_frame(__VA_ARGS__))
#define av_write_trailer(...) (::platform::ffmpeg::functions().av_write_trailer(__VA_ARGS__))
#define avcodec_alloc_context3(...) (::platform::ffmpeg::functions().avcodec_alloc_context3(__VA_ARGS__))
#define avcodec_find_decoder(...) (::platform::ffmpeg::functions().avcodec_find_decoder(__VA_ARGS__))
#define avcodec_find_encoder(...) (::platform::ffmpeg::functions().avcodec_find_encoder(__VA_ARGS__))
#define avcodec_flush_buffers(...) (::platform::ffmpeg::functions().avcodec_flush_buffers(__VA_ARGS__))
#define avcodec_free_context(...) (::platform::ffmpeg::functions().avcodec_free_context(__VA_ARGS__))
#define avcodec_open2(...) (::platform::ffmpeg::functions().avcodec_open2(__VA_ARGS__))
#define avcodec_parameters_copy(...) (::platform::ffmpeg::functions().avcodec_parameters_copy(__VA_ARGS__))
#define avcodec_parameters_from_context(...) (::platform::ffmpeg::functions().avcodec_parameters_from_context(__VA_ARGS__))
#define avcodec_parameters_to_context(...) (::platform::ffmpeg::functions().avcodec_parameters_to_context(__VA_ARGS__))
#define avcodec_receive_frame(...) (::platform::ffmpeg::functions().avcodec_receive_frame(__VA_ARGS__))
#define avcodec_receive_packet(...) (::platform::ffmpeg::functions().avcodec_receive_packet(__VA_ARGS__))
#define avcodec_send_frame(...) (::platform::ffmpeg::functions().avcodec_send_frame(__VA_ARGS__))
#define avcodec_send_packet(...) (::platform::ffmpeg::functions().avcodec_send_packet(__VA_ARGS__))
#define avformat_alloc_context(...) (::platform::ffmpeg::functions().avformat_alloc_context(__VA_ARGS__))
#define avformat_alloc_output_context2(...) (::platform::ffmpeg::functions().avformat_alloc_output_context2(__VA_ARGS__))
#define avformat_close_input(...) (::platform::ffmpeg::functions().avformat_close_input(__VA_ARGS__))
#define avformat_find_stream_info(...) (::platform::ffmpeg::functions().avformat_find_stream_info(__VA_ARGS__))
#define avformat_free_context(...) (::platform::ffmpeg::functions().avformat_free_context(__VA_ARGS__))
#define avformat_new_stream(...) (::platform::ffmpeg::functions().avformat_new_stream(__VA_ARGS__))
#define avformat_open_input(...) (::platform::ffmpeg::functions().avformat_open_input(__VA_ARGS__))
#define avformat_seek_file(...) (::platform::ffmpeg::functions().avformat_seek_file(__VA_ARGS__))
#define avformat_write_header(...) (::platform::ffmpeg::functions().avformat_write_header(__VA_ARGS__))
#define avio_alloc_context(...) (::platform::ffmpeg::functions().avio_alloc_context(__VA_ARGS__))
#define avio_closep(...) (::platform::ffmpeg::functions().avio_closep(__VA_ARGS__))
#define avio_context_free(...) (::platform::ffmpeg::functions().avio_context_free(__VA_ARGS__))
#define avio_feof(...) (::platform::ffmpeg::functions().avio_feof(__VA_ARGS__))
#define avio_flush(...) (::platform::ffmpeg::functions().avio_flush(__VA_ARGS__))
#define avio_open(...) (::platform::ffmpeg::functions().avio_open(__VA_ARGS__))
#define avio_seek(...) (::platform::ffmpeg::functions().avio_seek(__VA_ARGS__))
#define swr_alloc_set_opts2(...) (::platform::ffmpeg::functions().swr_alloc_set_opts2(__VA_ARGS__))
#define swr_convert(...) (::platform::ffmpeg::functions().swr_convert(__VA_ARGS__))
#define swr_free(...) (::platform::ffmpeg::functions().swr_free(__VA_ARGS__))
#define swr_get_out_samples(...) (::platform::ffmpeg::functions().swr_get_out_samples(__VA_ARGS__))
#define swr_init(...) (::platform::ffmpeg::functions().swr_init(__VA_ARGS__))
