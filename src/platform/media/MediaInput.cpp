/*
 * Applies the opening rule to addresses and opens them with FFmpeg, giving each input a Guard that
 * the interrupt callback, the open hook and the custom AVIO reader all read through the context's
 * opaque pointers. open resolves the address and sets a protocol whitelist that depends on its
 * kind. openSource wraps a byte source in a read-only AVIO context with no protocol allowed. Both
 * paths end in finishOpen, which wires the guard into the context, sets the read time-out and the
 * open deadline, opens and probes the input, then clears the deadline. The Guard is owned by the
 * MediaInput and is destroyed only after the context has been closed.
 */
#include "platform/media/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/FFmpegLog.h"
#include "platform/net/Url.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Network inputs may reach only these protocols. File inputs add "file" while keeping the network
// ones, so a local playlist can still name a stream.
constexpr const char* kNetworkProtocols = "http,https,tls,tcp";
constexpr const char* kFileAndNetworkProtocols = "file,http,https,tls,tcp";
// The size, in bytes (32 KiB), of the buffer handed to the custom AVIO reader of a byte source.
constexpr int kCustomIoBufferSize = 32 * 1024;

using OpenHook = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// Letters are allowed anywhere in a scheme; digits, '+', '-' and '.' are allowed only after the
// first character.
bool isSchemeChar(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// The scheme of `address` in lower case, or "" when it names none.
std::string schemeOf(std::string_view address) {
    auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(address[i], i == 0)) return "";
    return asciiLower(address.substr(0, colon));
}

// Compares whole path elements, not characters: "/a/bc" is not inside "/a/b", while a path equal
// to the root counts as inside.
bool isInside(const fs::path& path, const fs::path& root) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

// The reason is optional; callers that pass null only get the empty result.
void refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
}

}  // namespace

std::string mediaErrorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buffer, sizeof(buffer));
    return buffer;
}

double mediaTimeoutSeconds() { return Settings::number(kMediaTimeoutKey); }

// Without a current environment there are no roots, so resolveMediaFile refuses every file.
std::vector<fs::path> defaultMediaRoots() {
    if (!Environment::hasCurrent()) return {};
    auto& env = Environment::current();
    return {env.sandbox().home(), env.bundle().root()};
}

std::optional<fs::path> resolveMediaFile(const std::string& path, const std::vector<fs::path>& roots) {
    // A NUL byte would cut the path short where the system reads it, so any path containing one is
    // refused outright.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    fs::path p(path);
    if (!p.is_absolute()) return std::nullopt;
    std::error_code ec;
    // Links are followed as far as the path exists, so a link inside a folder
    // that leads out of it is seen as what it is.
    fs::path canonical = fs::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    for (const auto& root : roots) {
        // Empty roots, and roots that cannot be made canonical, are skipped rather than failing
        // the whole check.
        if (root.empty()) continue;
        fs::path base = fs::weakly_canonical(root, ec);
        if (ec) continue;
        if (isInside(canonical, base)) return canonical;
    }
    return std::nullopt;
}

std::optional<MediaAddress> resolveMediaAddress(std::string_view address, const std::vector<fs::path>& roots,
                                                std::string* why) {
    std::string scheme = schemeOf(address);
    // http and https need a parsable URL with a host; the address is then handed to FFmpeg
    // unchanged.
    if (scheme == "http" || scheme == "https") {
        auto url = Url::parse(address);
        if (!url || url->host().empty()) {
            refuse(why, "not a valid address");
            return std::nullopt;
        }
        return MediaAddress{MediaAddress::Kind::Network, std::string(address), {}};
    }
    std::string path;
    if (scheme == "file" && address.size() > 5 && address[5] == '/' && address.substr(5, 2) != "//") {
        // "file:" and a bare path: the form this rule hands FFmpeg, asked again
        // at FFmpeg's open. The path is taken as it stands (blanks, colons and
        // commas included), not read as a URL.
        path = std::string(address.substr(5));
    } else if (scheme == "file") {
        auto url = Url::parse(address);
        if (!url) {
            refuse(why, "not a valid address");
            return std::nullopt;
        }
        if (!url->host().empty() && asciiLower(url->host()) != "localhost") {
            refuse(why, "a file on another host");
            return std::nullopt;
        }
        auto decoded = percentDecodeUtf8(url->rawPath());
        if (!decoded) {
            refuse(why, "not a valid address");
            return std::nullopt;
        }
        path = *decoded;
    } else if (scheme.empty() && !address.empty() && address.front() == '/') {
        path = std::string(address);
    } else {
        // Relative paths, empty input and every other scheme end here; a scheme, when present, is
        // named in the reason.
        refuse(why, scheme.empty() ? "not an address" : "the scheme \"" + scheme + "\" is not allowed");
        return std::nullopt;
    }
    // Every file form must resolve inside a root, and the canonical path, with links followed, is
    // what gets opened.
    auto file = resolveMediaFile(path, roots);
    if (!file) {
        refuse(why, "a file outside the app's folders");
        return std::nullopt;
    }
    return MediaAddress{MediaAddress::Kind::File, "file:" + file->string(), *file};
}

// What the FFmpeg callbacks of one input need: the cancel flag and deadline of
// the interrupt callback, the rule of the open hook, and a byte source's cursor.
struct MediaInput::Guard {
    std::shared_ptr<std::atomic<bool>> cancel;
    // Stays 0 after a successful open, so later reads are bounded only by rw_timeout and the
    // cancel flag.
    std::atomic<std::int64_t> deadline{0};  // av_gettime_relative() microseconds; 0 none
    std::vector<fs::path> roots;
    // A certificate authority file for https connections; when none is set, the system's trust is
    // used.
    std::optional<std::string> authorities;
    bool network = false;
    // Set only for file inputs, so a remote playlist cannot make FFmpeg open a local file.
    bool allowFiles = false;
    // Set for byte sources; the open hook then refuses every open.
    bool noProtocols = false;
    // FFmpeg's own io_open, kept so the hook can delegate to it once an address is accepted.
    OpenHook defaultOpen = nullptr;
    MediaByteSource* source = nullptr;
    // The byte offset readSource and seekSource keep in step with the source; SEEK_CUR is resolved
    // against it.
    std::int64_t position = 0;
};

namespace {

// Returns 1, which makes FFmpeg abort a blocking call, once the cancel flag is set or the deadline
// has passed.
int interruptCallback(void* opaque) {
    auto* guard = static_cast<MediaInput::Guard*>(opaque);
    if (guard->cancel && guard->cancel->load()) return 1;
    auto deadline = guard->deadline.load();
    return deadline != 0 && av_gettime_relative() > deadline ? 1 : 0;
}

// Every open FFmpeg makes for this input, the first one included.
int guardedOpen(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
    auto* guard = static_cast<MediaInput::Guard*>(context->opaque);
    // EPERM makes FFmpeg fail the open. Even the first, top-level open passes through here, and
    // its "file:" URL is resolved again.
    if (!guard || guard->noProtocols || !guard->defaultOpen || !url) return AVERROR(EPERM);
    auto address = resolveMediaAddress(url, guard->roots);
    if (!address || (address->kind == MediaAddress::Kind::File && !guard->allowFiles)) return AVERROR(EPERM);
    if (address->kind != MediaAddress::Kind::Network)
        return guard->defaultOpen(context, pb, address->ffmpegUrl.c_str(), flags, options);
    // FFmpeg's TLS takes any certificate unless told to verify it; the options
    // reach the TLS layer under https (and are left unused by plain http).
    AVDictionary* own = nullptr;
    // When FFmpeg passes no options, a local dictionary is used and freed afterwards; otherwise
    // the caller's dictionary receives the keys.
    AVDictionary** dictionary = options ? options : &own;
    av_dict_set(dictionary, "tls_verify", "1", 0);
    if (guard->authorities) av_dict_set(dictionary, "ca_file", guard->authorities->c_str(), 0);
    int code = guard->defaultOpen(context, pb, address->ffmpegUrl.c_str(), flags, dictionary);
    av_dict_free(&own);
    return code;
}

int readSource(void* opaque, std::uint8_t* buffer, int size) {
    auto* guard = static_cast<MediaInput::Guard*>(opaque);
    // The interrupt is checked before each read, so a cancel or a passed deadline ends custom
    // reads as well.
    if (interruptCallback(guard)) return AVERROR_EXIT;
    int n = guard->source->read(buffer, size);
    if (n == 0) return AVERROR_EOF;
    if (n < 0) return AVERROR(EIO);
    guard->position += n;
    return n;
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence) {
    auto* guard = static_cast<MediaInput::Guard*>(opaque);
    std::int64_t size = guard->source->size();
    // An AVSEEK_SIZE query only asks for the size and returns ENOSYS when it is unknown; the
    // AVSEEK_FORCE bit is ignored.
    if (whence & AVSEEK_SIZE) return size >= 0 ? size : AVERROR(ENOSYS);
    std::int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
        // Example: with the cursor at 100, SEEK_CUR with -40 targets 60. The cursor changes only
        // when the source accepts the seek.
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = guard->position + offset; break;
        case SEEK_END:
            if (size < 0) return AVERROR(ENOSYS);
            target = size + offset;
            break;
        default: return AVERROR(EINVAL);
    }
    if (target < 0 || !guard->source->seek(target)) return AVERROR(EIO);
    guard->position = target;
    return target;
}

class MemorySource : public MediaByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    int read(std::uint8_t* buffer, int size) override {
        // Returns 0 once the whole string has been read, which readSource turns into AVERROR_EOF.
        if (size <= 0 || position_ >= bytes_.size()) return 0;
        std::size_t n = std::min(bytes_.size() - position_, static_cast<std::size_t>(size));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<int>(n);
    }
    bool seek(std::int64_t offset) override {
        // Seeking to exactly the size is allowed; it leaves the source at its end.
        if (offset < 0 || static_cast<std::uint64_t>(offset) > bytes_.size()) return false;
        position_ = static_cast<std::size_t>(offset);
        return true;
    }
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<MediaInput> MediaInput::open(std::string_view address, const MediaOpenOptions& options,
                                             std::string* error) {
    // Empty roots in the options fall back to the environment's folders.
    auto roots = options.roots.empty() ? defaultMediaRoots() : options.roots;
    std::string why;
    auto resolved = resolveMediaAddress(address, roots, &why);
    if (!resolved) {
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<MediaInput> input(new MediaInput());
    input->guard_ = std::make_unique<Guard>();
    input->guard_->roots = std::move(roots);
    input->guard_->network = resolved->kind == MediaAddress::Kind::Network;
    input->guard_->allowFiles = !input->guard_->network;
    input->context_ = avformat_alloc_context();
    if (!input->context_) return nullptr;
    // The whitelist depends on the kind the rule found for the top-level address.
    input->context_->protocol_whitelist =
        av_strdup(input->guard_->network ? kNetworkProtocols : kFileAndNetworkProtocols);
    return finishOpen(std::move(input), resolved->ffmpegUrl, options, error);
}

std::unique_ptr<MediaInput> MediaInput::openSource(std::unique_ptr<MediaByteSource> source,
                                                   const MediaOpenOptions& options, std::string* error) {
    if (!source) return nullptr;
    std::unique_ptr<MediaInput> input(new MediaInput());
    input->guard_ = std::make_unique<Guard>();
    input->guard_->noProtocols = true;
    input->source_ = std::move(source);
    input->guard_->source = input->source_.get();
    // The buffer comes from av_malloc because FFmpeg may replace it; the destructor therefore
    // frees io->buffer, not this pointer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kCustomIoBufferSize));
    if (!buffer) return nullptr;
    AVIOContext* io =
        avio_alloc_context(buffer, kCustomIoBufferSize, 0, input->guard_.get(), readSource, nullptr, seekSource);
    if (!io) {
        av_free(buffer);
        return nullptr;
    }
    // The AVIO context is stored before the format context is allocated, so an early return still
    // frees it in the destructor.
    input->customIo_ = io;
    input->context_ = avformat_alloc_context();
    if (!input->context_) return nullptr;
    // With pb preset, avformat_open_input reads from the byte source, and the empty URL is never
    // opened.
    input->context_->pb = io;
    // No protocol at all, so nothing the bytes name is ever opened.
    input->context_->protocol_whitelist = av_strdup("none");
    return finishOpen(std::move(input), "", options, error);
}

std::unique_ptr<MediaInput> MediaInput::openMemory(std::string bytes, const MediaOpenOptions& options,
                                                   std::string* error) {
    return openSource(std::make_unique<MemorySource>(std::move(bytes)), options, error);
}

std::unique_ptr<MediaInput> MediaInput::finishOpen(std::unique_ptr<MediaInput> input, const std::string& url,
                                                   const MediaOpenOptions& options, std::string* error) {
    routeFFmpegLog();
    Guard& guard = *input->guard_;
    guard.cancel = options.cancel;
    guard.authorities = options.certificateAuthorities;
    AVFormatContext* context = input->context_;
    // The hook and the interrupt callback both find the guard this way. io_open must be saved
    // before it is replaced, or the hook would call itself.
    context->opaque = &guard;
    context->interrupt_callback.callback = interruptCallback;
    context->interrupt_callback.opaque = &guard;
    guard.defaultOpen = context->io_open;
    context->io_open = guardedOpen;

    // Example: 15 seconds gives 15,000,000 microseconds. A zero or negative time-out is clamped to
    // 1 microsecond.
    auto timeoutMicros = static_cast<std::int64_t>(options.timeoutSeconds * 1e6);
    if (timeoutMicros <= 0) timeoutMicros = 1;
    AVDictionary* dictionary = nullptr;
    av_dict_set_int(&dictionary, "rw_timeout", timeoutMicros, 0);
    guard.deadline = av_gettime_relative() + timeoutMicros;
    // On failure FFmpeg frees the context and nulls context_, so the destructor does not close it
    // again.
    int code = avformat_open_input(&input->context_, url.c_str(), nullptr, &dictionary);
    av_dict_free(&dictionary);
    auto fail = [&](const std::string& text) -> std::unique_ptr<MediaInput> {
        // While the flag is set, the error code only reflects the interrupt, so "cancelled" is
        // reported instead.
        if (error) *error = input->cancelled() ? "cancelled" : text;
        return nullptr;
    };
    if (code < 0) return fail(mediaErrorText(code));
    if (options.findStreamInfo) {
        code = avformat_find_stream_info(input->context_, nullptr);
        if (code < 0) return fail(mediaErrorText(code));
    }
    guard.deadline = 0;
    // Cover pictures do not count as video, so a file holding only a picture is refused.
    if (input->bestAudioStream() < 0 && input->bestVideoStream() < 0) return fail("no audio or video stream");
    return input;
}

MediaInput::~MediaInput() {
    // The context is closed before the custom AVIO context is freed. The Guard member is destroyed
    // after this body, so callbacks run during the close still find it.
    if (context_) avformat_close_input(&context_);
    if (customIo_) {
        auto* io = static_cast<AVIOContext*>(customIo_);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

std::string MediaInput::formatName() const {
    return context_ && context_->iformat && context_->iformat->name ? context_->iformat->name : "";
}

std::optional<double> MediaInput::durationSeconds() const {
    // Example with AV_TIME_BASE 1,000,000: a duration of 183,500,000 gives 183.5 seconds.
    if (!context_ || context_->duration == AV_NOPTS_VALUE || context_->duration <= 0) return std::nullopt;
    return static_cast<double>(context_->duration) / AV_TIME_BASE;
}

int MediaInput::bestAudioStream() const {
    if (!context_) return -1;
    int i = av_find_best_stream(context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    return i < 0 ? -1 : i;
}

int MediaInput::bestVideoStream() const {
    if (!context_) return -1;
    // Returns the first video stream that is not a cover picture, not FFmpeg's choice of the best
    // one.
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* s = context_->streams[i];
        // A cover picture is a video stream of one frame, not a video.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<MetadataItem> MediaInput::commonMetadata() const { return commonMetadataOf(context_); }

std::optional<std::string> MediaInput::attachedPicture() const { return attachedPictureOf(context_); }

std::optional<std::string> MediaInput::icyMetadataPacket() const {
    // Only an http input's reader has the option; a byte source has no reader
    // object to search.
    if (!context_ || !context_->pb || !guard_->network) return std::nullopt;
    std::uint8_t* value = nullptr;
    // av_opt_get allocates the string it returns, so it is copied and then freed; an empty packet
    // counts as none.
    if (av_opt_get(context_->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value)
        return std::nullopt;
    std::string packet(reinterpret_cast<const char*>(value));
    av_free(value);
    if (packet.empty()) return std::nullopt;
    return packet;
}

bool MediaInput::cancelled() const { return guard_ && guard_->cancel && guard_->cancel->load(); }

}  // namespace platform
