/*
 * Gives an FFmpeg output context a custom I/O context that writes through the platform's file
 * calls. openFileOutput creates or empties the file, allocates a buffer and an OutputFile holding
 * the descriptor, and installs writeOutput and seekOutput with that OutputFile as their opaque
 * pointer. Because the custom I/O flag is set, FFmpeg will not close this output, so
 * closeFileOutput must later flush it, free the buffer and context, and close the descriptor.
 */
#include "platform/media/FileOutput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/version.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileWrites.h"

namespace platform::media {

namespace {

// The bytes FFmpeg gathers before a write, as its own file output does.
constexpr int kOutputBufferBytes = 32768;

// Owned from openFileOutput until closeFileOutput deletes it.
struct OutputFile {
    int fd = -1;
};

// FFmpeg 7 hands the bytes over as const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using OutputBytes = const std::uint8_t*;
#else
using OutputBytes = std::uint8_t*;
#endif

int writeOutput(void* opaque, OutputBytes bytes, int size) {
    auto* file = static_cast<OutputFile*>(opaque);
    if (size <= 0) return 0;
    // EIO is used when errno is zero, so a failed write always returns a negative error.
    if (!files::write(file->fd, bytes, static_cast<std::size_t>(size))) return AVERROR(errno ? errno : EIO);
    return size;
}

std::int64_t seekOutput(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<OutputFile*>(opaque);
    // AVSEEK_SIZE asks for the file's size rather than a move, answered from fstat.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(file->fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is cleared so lseek receives only the whence value itself.
    const off_t at = ::lseek(file->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

}  // namespace

bool openFileOutput(AVFormatContext* out, const std::filesystem::path& path) {
    if (!out) return false;
    const int fd = files::create(path, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBufferBytes));
    auto* file = new OutputFile{fd};
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kOutputBufferBytes, 1, file, nullptr, writeOutput, seekOutput) : nullptr;
    // Each earlier allocation is undone, and errno is set so the caller can read why.
    if (!io) {
        av_free(buffer);
        delete file;
        files::close(fd);
        errno = ENOMEM;
        return false;
    }
    out->pb = io;
    // The output is the caller's own: FFmpeg does not close it.
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

bool closeFileOutput(AVFormatContext* out) {
    if (!out || !out->pb) return true;
    AVIOContext* io = out->pb;
    avio_flush(io);
    // io->error holds any failure from earlier writes or this flush, so it is read before the
    // context is freed.
    const bool written = io->error >= 0;
    auto* file = static_cast<OutputFile*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
    out->pb = nullptr;
    const bool closed = files::close(file->fd);
    delete file;
    return written && closed;
}

}  // namespace platform::media
