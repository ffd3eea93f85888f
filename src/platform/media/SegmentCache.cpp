/*
 * Fills a sparse cache file from HTTP on one background fetcher thread and serves it back to the
 * demuxer. read() and size() run on the reader's thread under mutex_; when bytes are missing they
 * post a start offset through requestFetch and wait on changed_, which fetchLoop picks up and
 * hands to transfer. The libcurl callbacks in SegmentCacheTransfer write body bytes where the
 * reply says they belong, record them in map_, advance cursor_ and wake waiters, while the
 * progress callback aborts a transfer once stop_ or restart_ is set. Each transfer's outcome sets
 * size_, ranges_, ended_ or failed_, which later reads consult.
 */
#include "platform/media/SegmentCache.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/FileWrites.h"
#include "platform/net/TlsTrust.h"
#include "platform/text/Crypto.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A read this far past the running transfer's position waits for it rather
// than starting a new transfer.
constexpr std::int64_t kReachAhead = 512 * 1024;

// Monotonic seconds, so the rate window and the stall deadline are not moved by changes to the
// wall clock.
double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Only ASCII letters are folded; any other byte must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A whole text of decimal digits as a non-negative number; none on overflow.
std::optional<std::int64_t> parseCount(std::string_view s) {
    // More than 18 digits is refused before parsing, which keeps the value below 10^18 and inside
    // int64_t. from_chars accepts a leading minus for a signed type, so value < 0 turns "-5" away,
    // and end must reach the whole text, so "12a" is refused too.
    if (s.empty() || s.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

// curl_global_init must run before any easy handle exists; call_once runs it a single time even
// when caches are built on several threads.
void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<ContentRange> parseContentRange(std::string_view header) {
    header = trimmedView(header);
    if (header.size() < 6 || !equalsIgnoreCase(header.substr(0, 5), "bytes") || header[5] != ' ') return std::nullopt;
    std::string_view rest = trimmedView(header.substr(6));
    auto dash = rest.find('-');
    auto slash = rest.find('/');
    // The dash must come before the slash, or FIRST and LAST cannot be cut out.
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return std::nullopt;
    auto first = parseCount(rest.substr(0, dash));
    auto last = parseCount(rest.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *first > *last) return std::nullopt;
    ContentRange range{*first, *last, -1};
    std::string_view total = rest.substr(slash + 1);
    if (total != "*") {
        auto t = parseCount(total);
        // Bytes count from zero, so LAST must lie below TOTAL.
        if (!t || *last >= *t) return std::nullopt;
        range.total = *t;
    }
    return range;
}

// ---- RangeMap -------------------------------------------------------------------

void RangeMap::add(std::int64_t begin, std::int64_t end) {
    // An empty or negative range would break the sorted, disjoint order, so it is dropped.
    if (begin < 0 || end <= begin) return;
    // The first range that ends at or after `begin` (touching ranges merge).
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), begin,
                               [](const Range& r, std::int64_t b) { return r.second < b; });
    // Example: with [0,10), [20,30), [40,50), add(10,25) starts at [0,10) because it ends at 10,
    // takes in [20,30) since 20 <= 25, stops at [40,50), and leaves [0,30), [40,50).
    auto last = it;
    while (last != ranges_.end() && last->first <= end) {
        begin = std::min(begin, last->first);
        end = std::max(end, last->second);
        ++last;
    }
    // erase returns the spot where the merged range belongs, so the vector stays sorted.
    it = ranges_.erase(it, last);
    ranges_.insert(it, Range{begin, end});
}

std::int64_t RangeMap::contiguousEnd(std::int64_t offset) const {
    // The last range that starts at or before offset is the only one that can hold it. With
    // [0,30), contiguousEnd(10) is 30, and contiguousEnd(30) is 30 because ends are exclusive.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                               [](std::int64_t o, const Range& r) { return o < r.first; });
    if (it == ranges_.begin()) return offset;
    --it;
    return offset < it->second ? it->second : offset;
}

bool RangeMap::covers(std::int64_t size) const {
    if (size < 0) return false;
    if (size == 0) return true;
    // Since touching ranges are merged, [0, size) is held only when the first range starts at 0
    // and reaches size; an unknown size (-1) is never covered, and size 0 always is.
    return !ranges_.empty() && ranges_.front().first == 0 && ranges_.front().second >= size;
}

std::int64_t RangeMap::bytes() const {
    std::int64_t n = 0;
    for (const auto& r : ranges_) n += r.second - r.first;
    return n;
}

// ---- SegmentCache -------------------------------------------------------------------

std::string SegmentCache::fileNameFor(std::string_view url) {
    // The name covers the address up to a zero byte, as the media helpers' MD5 names do.
    return crypto::md5Hex(url.substr(0, url.find('\0')));
}

// O_TRUNC empties any file already at that name, so the empty range map matches what the file
// holds.
std::unique_ptr<SegmentCache> SegmentCache::create(std::string url, const fs::path& folder, double timeoutSeconds,
                                                   std::string* error) {
    files::makeFolders(folder, 0777);
    fs::path file = folder / fileNameFor(url);
    int fd = files::create(file, O_RDWR | O_TRUNC);
    if (fd < 0) {
        if (error) *error = "the cache file cannot be made in " + folder.string();
        return nullptr;
    }
    return std::unique_ptr<SegmentCache>(new SegmentCache(std::move(url), file, fd, timeoutSeconds));
}

// A time-out of zero or less becomes 15 seconds. The fetcher thread starts in the body, after
// every member it touches has been initialised.
SegmentCache::SegmentCache(std::string url, fs::path file, int fd, double timeoutSeconds)
    : url_(std::move(url)),
      file_(std::move(file)),
      fd_(fd),
      timeout_(timeoutSeconds > 0 ? timeoutSeconds : 15),
      authorities_(testCertificateAuthorityFile()) {
    ensureCurl();
    fetcher_ = std::thread([this] { fetchLoop(); });
}

// cancel makes the progress callback abort a running transfer and makes fetchLoop leave; the join
// must come before closing fd_, which the callbacks write to.
SegmentCache::~SegmentCache() {
    cancel();
    if (fetcher_.joinable()) fetcher_.join();
    files::close(fd_);
}

void SegmentCache::setWaitObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    waitObserver_ = std::move(observer);
}

// stop_ is set under the lock so every wait predicate sees it once woken.
void SegmentCache::cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

SegmentCache::Status SegmentCache::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Status s;
    s.ranges = map_.ranges();
    s.size = size_;
    s.rangesSupported = ranges_;
    s.complete = map_.covers(size_);
    s.failed = failed_;
    s.error = error_;
    s.downloaded = downloaded_;
    // Only samples from the last second count: 300000 bytes 0.2 s ago plus 200000 bytes 0.8 s ago
    // give 500000 bytes per second.
    double now = realSeconds();
    for (const auto& [at, bytes] : rateSamples_)
        if (now - at <= 1.0) s.bytesPerSecond += static_cast<double>(bytes);
    return s;
}

// Runs with mutex_ held (from read and size). With the transfer at cursor_ 1,000,000, a read at
// 1,300,000 just waits, while one at 2,000,000 sets request_ and restart_, which makes progress
// abort the transfer. While ranges_ is still unknown the offset itself is asked for.
void SegmentCache::requestFetch(std::int64_t offset) {
    if (active_) {
        // One stream from the start is all a server without ranges gives.
        if (ranges_ == false) return;
        if (!restart_ && offset >= cursor_ && offset <= cursor_ + kReachAhead) return;
        if (request_ == offset) return;
        request_ = offset;
        restart_ = true;
    } else if (!request_) {
        // With no transfer running and none pending, the next starts here; a server known to
        // refuse ranges is asked from 0 again.
        request_ = ranges_ == false ? 0 : offset;
    } else {
        // A request is already pending; the fetcher takes it before this one would matter.
        return;
    }
    changed_.notify_all();
}

// Returns bytes read, 0 at a known end, or -1 on cancel, failure or stall. Each pass either reads
// held bytes, gives up, or asks for a fetch and waits.
int SegmentCache::read(std::uint8_t* buffer, int size) {
    if (size <= 0) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    std::int64_t lastDownloaded = downloaded_;
    double lastProgress = realSeconds();
    for (;;) {
        if (stop_) return -1;
        if (size_ >= 0 && position_ >= size_) return 0;
        std::int64_t end = map_.contiguousEnd(position_);
        if (end > position_) {
            std::int64_t offset = position_;
            // The read is capped by the held run, so it never reaches bytes the file lacks.
            auto n = static_cast<std::size_t>(std::min<std::int64_t>(size, end - offset));
            // The lock is dropped around pread so the fetcher's callbacks are not held up; the
            // callbacks write bytes to the file before adding them to map_.
            lock.unlock();
            ssize_t got = ::pread(fd_, buffer, n, offset);
            lock.lock();
            if (got <= 0) return -1;
            position_ = offset + got;
            return static_cast<int>(got);
        }
        if (failed_) return -1;
        // The whole body came and this offset is past it (a server that told no size).
        if (ended_ && !active_ && !request_ && size_ >= 0 && position_ >= size_) return 0;
        requestFetch(position_);
        waiting_ = true;
        if (waitObserver_) waitObserver_();
        // The wait is bounded at 50 ms so the stall check below runs even when no notification
        // comes.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
        waiting_ = false;
        double now = realSeconds();
        if (downloaded_ != lastDownloaded) {
            lastDownloaded = downloaded_;
            lastProgress = now;
        } else if (now - lastProgress > timeout_ + 1) {
            failed_ = true;
            if (error_.empty()) error_ = "the server sent nothing in time";
            return -1;
        }
    }
}

// The reader shares ownership of the cache and keeps its own offset. It never calls requestFetch,
// so it starts no transfer and waits for nothing: missing bytes give -1 at once.
std::unique_ptr<MediaByteSource> SegmentCache::heldBytes(std::shared_ptr<SegmentCache> cache) {
    class Held : public MediaByteSource {
    public:
        explicit Held(std::shared_ptr<SegmentCache> cache) : cache_(std::move(cache)) {}
        int read(std::uint8_t* buffer, int size) override {
            if (size <= 0) return 0;
            SegmentCache& c = *cache_;
            std::unique_lock<std::mutex> lock(c.mutex_);
            if (c.size_ >= 0 && position_ >= c.size_) return 0;
            const std::int64_t end = c.map_.contiguousEnd(position_);
            if (c.stop_ || end <= position_) return -1;
            lock.unlock();
            ssize_t got = ::pread(c.fd_, buffer,
                                  static_cast<std::size_t>(std::min<std::int64_t>(size, end - position_)), position_);
            if (got <= 0) return -1;
            position_ += got;
            return static_cast<int>(got);
        }
        bool seek(std::int64_t offset) override {
            // Any non-negative offset is taken; a read there fails if the bytes are not held.
            if (offset < 0) return false;
            position_ = offset;
            return true;
        }
        std::int64_t size() override {
            std::lock_guard<std::mutex> lock(cache_->mutex_);
            return cache_->size_;
        }

    private:
        std::shared_ptr<SegmentCache> cache_;
        std::int64_t position_ = 0;
    };
    return std::make_unique<Held>(std::move(cache));
}

bool SegmentCache::seek(std::int64_t offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An offset equal to a known size is allowed, and the next read then returns 0; with an
    // unknown size any non-negative offset is taken. No fetch starts here: the next read asks for
    // one.
    if (offset < 0 || (size_ >= 0 && offset > size_)) return false;
    position_ = offset;
    return true;
}

std::int64_t SegmentCache::size() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The size comes with the first reply: ask for it and wait.
    if (!ranges_ && !failed_ && !stop_) {
        requestFetch(position_);
        double deadline = realSeconds() + timeout_ + 1;
        waiting_ = true;
        if (waitObserver_) waitObserver_();
        changed_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_ + 1),
                            [&] { return ranges_.has_value() || failed_ || stop_ || realSeconds() > deadline; });
        waiting_ = false;
    }
    return size_;
}

void SegmentCache::fetchLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A request set while a transfer runs, with restart_, is taken on the next turn of this
        // loop.
        changed_.wait(lock, [&] { return stop_ || request_.has_value(); });
        if (stop_) break;
        std::int64_t from = *request_;
        request_.reset();
        restart_ = false;
        active_ = true;
        cursor_ = from;
        // The transfer runs without the lock, since its callbacks take it for every block of
        // bytes.
        lock.unlock();
        transfer(from);
        lock.lock();
        active_ = false;
        // Readers wake to find that no transfer runs and ask for another if they still lack bytes.
        changed_.notify_all();
    }
}

// What one transfer's callbacks share.
struct SegmentCacheTransfer {
    SegmentCacheTransfer(SegmentCache& c, CURL* handle, std::int64_t offset)
        : cache(c), curl(handle), requested(offset) {}
    SegmentCache& cache;
    CURL* curl = nullptr;
    std::int64_t requested = 0;
    std::int64_t writeAt = -1;  // -1 until the first body bytes decided where they go
    std::optional<ContentRange> range;
    std::optional<std::int64_t> contentLength;
    std::string refused;  // why the reply was not taken

    // Called for each header line, the status line included; returning the full length keeps the
    // transfer going. An unreadable value leaves the field empty.
    static std::size_t header(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<SegmentCacheTransfer*>(user);
        std::string_view line(data, size * count);
        if (line.substr(0, 5) == "HTTP/") {
            // A new response (after a redirect or an interim answer).
            t.range.reset();
            t.contentLength.reset();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view name = trimmedView(line.substr(0, colon));
            std::string_view value = trimmedView(line.substr(colon + 1));
            if (equalsIgnoreCase(name, "Content-Range"))
                t.range = parseContentRange(value);
            else if (equalsIgnoreCase(name, "Content-Length"))
                t.contentLength = parseCount(value);
        }
        return size * count;
    }

    static std::size_t body(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<SegmentCacheTransfer*>(user);
        auto& c = t.cache;
        std::size_t n = size * count;
        // Returning less than n makes libcurl end the transfer with a write error; refused then
        // holds the reason.
        if (t.writeAt < 0 && !t.start()) return 0;
        if (!files::writeAt(c.fd_, data, n, static_cast<off_t>(t.writeAt))) {
            t.refused = "the cache file cannot be written";
            return 0;
        }
        std::lock_guard<std::mutex> lock(c.mutex_);
        // The bytes reach the file before map_ lists them, so a reader never preads a range the
        // file does not hold yet.
        c.map_.add(t.writeAt, t.writeAt + static_cast<std::int64_t>(n));
        t.writeAt += static_cast<std::int64_t>(n);
        c.cursor_ = t.writeAt;
        c.downloaded_ += static_cast<std::int64_t>(n);
        double now = realSeconds();
        c.rateSamples_.emplace_back(now, static_cast<std::int64_t>(n));
        std::erase_if(c.rateSamples_, [now](const auto& s) { return now - s.first > 1.0; });
        c.changed_.notify_all();
        return n;
    }

    // The first body bytes: the reply says where they belong.
    bool start() {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        std::lock_guard<std::mutex> lock(cache.mutex_);
        if (code == 206 && range && range->first == requested) {
            writeAt = requested;
            cache.ranges_ = true;
            if (range->total >= 0) cache.size_ = range->total;
        } else if (code == 200) {
            // The whole body from the start: the server takes no ranges.
            writeAt = 0;
            cache.ranges_ = false;
            // Content-Length of a 200 reply is the whole body; without it the size stays -1 until
            // the transfer ends.
            cache.size_ = contentLength ? *contentLength : -1;
        } else {
            refused = code == 206 ? "the server sent another range than asked for"
                                  : "the server answered " + std::to_string(code);
            return false;
        }
        // The file takes its whole size at once; its holes fill as bytes come.
        if (cache.size_ > 0 && !files::resize(cache.fd_, static_cast<off_t>(cache.size_))) refused = "the cache file cannot grow";
        if (!refused.empty()) return false;
        // After a 200 reply the cursor becomes 0 even when another offset was asked for, so
        // requestFetch measures reach from where bytes really arrive.
        cache.cursor_ = writeAt;
        cache.changed_.notify_all();
        return true;
    }

    // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK; libcurl polls this while
    // transferring, which is how cancel and a restart reach it.
    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto& c = static_cast<SegmentCacheTransfer*>(user)->cache;
        std::lock_guard<std::mutex> lock(c.mutex_);
        return c.stop_ || c.restart_ ? 1 : 0;
    }
};

void SegmentCache::transfer(std::int64_t offset) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        error_ = "no HTTP client";
        return;
    }
    SegmentCacheTransfer t(*this, curl, offset);
    // An open-ended range: offset 0 sends "0-", offset 5000 sends "5000-".
    std::string range = std::to_string(offset) + "-";
    // libcurl takes whole seconds here, so a time-out of 2.5 becomes 3.
    auto seconds = static_cast<long>(std::ceil(timeout_));
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // Redirects too are held to http and https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // libcurl's time-outs would otherwise use signals, which do not suit a transfer on its own
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    verifyPeersOf(curl, authorities_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
    // A peer that sends nothing for the time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &SegmentCacheTransfer::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &SegmentCacheTransfer::body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SegmentCacheTransfer::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    std::lock_guard<std::mutex> lock(mutex_);
    // A cancel or a restart leaves the state as it is; fetchLoop then stops or takes the new
    // request.
    if (stop_ || (code == CURLE_ABORTED_BY_CALLBACK && restart_)) return;
    if (code == CURLE_OK && t.writeAt < 0 && t.refused.empty()) {
        // A reply without body bytes.
        if (status == 200 || (status == 206 && t.range)) {
            ranges_ = status == 206;
            size_ = status == 206 ? t.range->total : (t.contentLength ? *t.contentLength : 0);
        } else {
            t.refused = "the server answered " + std::to_string(status);
        }
    }
    if (code == CURLE_OK && t.refused.empty()) {
        ended_ = true;
        // A body that ended with the size still unknown sets it: a 200 without Content-Length that
        // delivered 1234 bytes gives size_ 1234.
        if (size_ < 0) size_ = t.writeAt < 0 ? 0 : t.writeAt;
        return;
    }
    // Everything is here already: a late failure changes nothing.
    if (map_.covers(size_)) return;
    failed_ = true;
    error_ = !t.refused.empty() ? t.refused : curl_easy_strerror(code);
}

}  // namespace platform
