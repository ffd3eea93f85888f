#pragma once
// The video player's segment cache: the bytes of one network video, fetched
// with HTTP range requests (libcurl) into a sparse file of the cache folder and
// read back by the demuxer as a MediaByteSource, so FFmpeg opens no protocol
// of its own. The file is named by the MD5 of the address (32 lower-case hex
// digits, as the media helpers name cached files), and a range map keeps which
// bytes it holds.
//
// One fetcher thread streams from an offset to the end ("Range: bytes=N-");
// a read of bytes the file does not hold waits for them, and a seek outside
// what the running transfer will soon reach starts a new transfer there. A
// server that answers the whole body (200) instead of a range is read from the
// start to the end: it cannot be sought, only waited for. A peer that sends
// nothing for the time-out, a reply other than 200 or 206, or a body that ends
// early fails the source; a blocked read also ends when the cancel flag is set.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/MediaInput.h"

namespace platform {

// A Content-Range header's "bytes FIRST-LAST/TOTAL" (TOTAL "*" when unknown:
// -1). None unless the text has that form with FIRST <= LAST < TOTAL.
struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1;
};
std::optional<ContentRange> parseContentRange(std::string_view header);

// Which bytes a file holds: sorted, disjoint, non-adjacent half-open ranges.
class RangeMap {
public:
    using Range = std::pair<std::int64_t, std::int64_t>;
    // Adds [begin, end); empty and negative ranges are ignored.
    void add(std::int64_t begin, std::int64_t end);
    // The end of the held run that contains `offset`, or `offset` when it is not held.
    std::int64_t contiguousEnd(std::int64_t offset) const;
    // Whether [0, size) is held whole (false for an unknown size).
    bool covers(std::int64_t size) const;
    std::int64_t bytes() const;
    const std::vector<Range>& ranges() const { return ranges_; }
    void clear() { ranges_.clear(); }

private:
    std::vector<Range> ranges_;
};

class SegmentCache : public MediaByteSource {
public:
    // What the engine reads of the cache (from any thread).
    struct Status {
        std::vector<RangeMap::Range> ranges;
        std::int64_t size = -1;               // -1 until the server told it
        std::optional<bool> rangesSupported;  // known after the first reply
        bool complete = false;                // every byte is in the file
        bool failed = false;
        std::string error;
        double bytesPerSecond = 0;    // the recent download rate
        std::int64_t downloaded = 0;  // bytes received in all
    };

    // The file `folder`/MD5(url) is created empty (0600). No value, with the
    // reason, when the folder cannot take it.
    static std::unique_ptr<SegmentCache> create(std::string url, const std::filesystem::path& folder,
                                                double timeoutSeconds, std::string* error = nullptr);
    // The name of the file that caches `url`.
    static std::string fileNameFor(std::string_view url);
    ~SegmentCache() override;
    SegmentCache(const SegmentCache&) = delete;
    SegmentCache& operator=(const SegmentCache&) = delete;

    // MediaByteSource, on the thread that reads the input.
    int read(std::uint8_t* buffer, int size) override;
    bool seek(std::int64_t offset) override;
    std::int64_t size() override;

    Status status() const;
    const std::filesystem::path& file() const { return file_; }
    // A second reader of the bytes `cache` holds so far, at a position of its
    // own (the playing input's is not moved): a read of bytes not held fails at
    // once instead of waiting for the peer. It keeps the cache alive.
    static std::unique_ptr<MediaByteSource> heldBytes(std::shared_ptr<SegmentCache> cache);
    // True while a read waits for bytes from the peer.
    bool waitingForPeer() const { return waiting_.load(); }
    // Called on the reading thread each time a read starts waiting for the
    // peer, so that whoever asks waitingForPeer() hears of the change.
    void setWaitObserver(std::function<void()> observer);
    // Ends every wait and transfer; reads fail from now on.
    void cancel();

private:
    SegmentCache(std::string url, std::filesystem::path file, int fd, double timeoutSeconds);
    void fetchLoop();
    // One transfer from `offset`; returns when it ended, failed or was asked to stop.
    void transfer(std::int64_t offset);
    // Whether the running transfer will bring `offset` soon; otherwise a new one is asked for.
    void requestFetch(std::int64_t offset);
    friend struct SegmentCacheTransfer;

    const std::string url_;
    const std::filesystem::path file_;
    const int fd_;
    const double timeout_;
    // The certificate authorities https trusts (none: the system's).
    const std::optional<std::string> authorities_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    RangeMap map_;
    std::int64_t size_ = -1;
    std::optional<bool> ranges_;
    bool ended_ = false;  // a transfer reached the end of the body
    bool failed_ = false;
    std::string error_;
    bool stop_ = false;
    std::function<void()> waitObserver_;
    std::optional<std::int64_t> request_;  // where the next transfer starts
    bool active_ = false;                  // a transfer runs
    bool restart_ = false;                 // the running transfer should give way to request_
    std::int64_t cursor_ = 0;              // where the running transfer writes next
    std::int64_t downloaded_ = 0;
    std::vector<std::pair<double, std::int64_t>> rateSamples_;  // (real seconds, bytes) of the last second
    std::int64_t position_ = 0;                                 // the reader's offset
    std::atomic<bool> waiting_{false};
    std::thread fetcher_;
};

}  // namespace platform
