#pragma once
// The one way any media is read. Every address goes through the opening rule
// before FFmpeg sees it:
// - http and https addresses are opened with a protocol whitelist of http,
//   https, tls and tcp, so a playlist or a redirect can reach nothing else;
// - a file (an absolute path, or a file URL without a host) is resolved to its
//   canonical path, links included, and must lie inside one of the app's
//   folders (the sandbox home and the bundle by default); it is opened through
//   the file protocol alone (network protocols stay allowed below it, so a
//   local playlist may name a stream);
// - every other scheme ("concat:", "subfile:", "ftp:", "data:"...) is refused;
// - whatever the demuxer opens in turn (playlist entries, segments) passes the
//   same rule through the context's open hook;
// - every https connection, nested ones included, verifies its peer's
//   certificate and name (FFmpeg's TLS does not unless told to);
// - reads time out (`rw_timeout`), and opening and probing have a deadline;
//   a cancel flag stops a blocking open or read from another thread.
// Bytes held by the program (a buffer in memory, a cache of our own) are read
// through a custom AVIO reader with no protocol at all.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/Metadata.h"
#include "platform/net/TlsTrust.h"

extern "C" {
struct AVFormatContext;
}

namespace platform {

// Where an address leads once the rule has accepted it.
struct MediaAddress {
    enum class Kind { Network, File };
    Kind kind = Kind::Network;
    std::string ffmpegUrl;       // what FFmpeg is given ("https://...", "file:/canonical/path")
    std::filesystem::path file;  // the canonical path (files only)
};

// The folders files may be read from when the caller names none: the current
// environment's sandbox home and bundle.
std::vector<std::filesystem::path> defaultMediaRoots();

// A file path resolved to its canonical form (links followed) when it lies in
// one of `roots`; none otherwise (also for relative paths and NUL bytes).
std::optional<std::filesystem::path> resolveMediaFile(const std::string& path,
                                                      const std::vector<std::filesystem::path>& roots);

// The opening rule for a top-level address. None, with the reason in `why`,
// when the address may not be read.
std::optional<MediaAddress> resolveMediaAddress(std::string_view address,
                                                const std::vector<std::filesystem::path>& roots,
                                                std::string* why = nullptr);

struct MediaOpenOptions {
    // Read time-out (`rw_timeout`) and the deadline of opening and probing.
    double timeoutSeconds = 15;
    // Reads the first packets to learn the streams' parameters (and the duration
    // of formats that do not state it).
    bool findStreamInfo = true;
    // The folders files may be read from; empty: defaultMediaRoots().
    std::vector<std::filesystem::path> roots;
    // Set from any thread to end a blocking open or read.
    std::shared_ptr<std::atomic<bool>> cancel;
    // The certificate authorities https trusts (none: the system's); read from
    // the settings where the options are made, on the main thread.
    std::optional<std::string> certificateAuthorities = testCertificateAuthorityFile();
};

// Bytes the program reads on its own behalf (memory, a cache file, ranges of a
// download). Called on the thread that reads the input.
class MediaByteSource {
public:
    virtual ~MediaByteSource() = default;
    // Copies up to `size` bytes; 0 at the end; a negative number on an error.
    virtual int read(std::uint8_t* buffer, int size) = 0;
    // Moves to `offset` from the start; false when it cannot.
    virtual bool seek(std::int64_t offset) = 0;
    // The total size, or a negative number when it is unknown.
    virtual std::int64_t size() = 0;
};

class MediaInput {
public:
    // Opens `address` through the opening rule. None, with the reason in
    // `error`, when the rule refuses it, it cannot be opened, or it holds no
    // stream that can be read.
    static std::unique_ptr<MediaInput> open(std::string_view address, const MediaOpenOptions& options,
                                            std::string* error = nullptr);
    // Opens bytes from `source`; no protocol is opened, nested opens included.
    static std::unique_ptr<MediaInput> openSource(std::unique_ptr<MediaByteSource> source,
                                                  const MediaOpenOptions& options, std::string* error = nullptr);
    static std::unique_ptr<MediaInput> openMemory(std::string bytes, const MediaOpenOptions& options,
                                                  std::string* error = nullptr);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* context() const { return context_; }
    // The demuxer's name ("mp3", "mov,mp4,m4a,3gp,3g2,mj2"...).
    std::string formatName() const;
    // Seconds; none for a live stream or when the container does not tell.
    std::optional<double> durationSeconds() const;
    // The index of the best audio or video stream, or -1.
    int bestAudioStream() const;
    int bestVideoStream() const;

    // The common metadata items (see Metadata.h) and the cover picture.
    std::vector<MetadataItem> commonMetadata() const;
    std::optional<std::string> attachedPicture() const;
    // The last ICY metadata packet the stream carried (raw bytes), when the
    // input is an http stream that sends them.
    std::optional<std::string> icyMetadataPacket() const;

    // True once the cancel flag has been set.
    bool cancelled() const;

    // What FFmpeg's callbacks of this input read (defined in MediaInput.cpp).
    struct Guard;

private:
    MediaInput() = default;
    static std::unique_ptr<MediaInput> finishOpen(std::unique_ptr<MediaInput> input, const std::string& url,
                                                  const MediaOpenOptions& options, std::string* error);

    AVFormatContext* context_ = nullptr;
    std::unique_ptr<Guard> guard_;
    std::unique_ptr<MediaByteSource> source_;
    void* customIo_ = nullptr;  // AVIOContext of a byte source
};

// A readable text for an FFmpeg error code.
std::string mediaErrorText(int code);

// The read time-out of media and the deadline of opening it: the number
// setting "media.timeoutSeconds" (15 seconds unless set).
inline constexpr const char* kMediaTimeoutKey = "media.timeoutSeconds";
double mediaTimeoutSeconds();

}  // namespace platform
