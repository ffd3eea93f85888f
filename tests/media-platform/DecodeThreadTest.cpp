// The decoding thread's end: once stop() returns its listener is never called
// again, even while the thread still finishes the packet it was decoding and
// closes its input on its own; a listener may stop the thread from inside one
// of its own calls.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/media/MediaDecodeThread.h"

using namespace platform;
using namespace tovimar::test;
namespace fs = std::filesystem;

namespace {

// Counts frames into a counter that outlives it; a call after it was
// destroyed is a use after free, which the address sanitizer reports.
class CountingListener : public MediaDecodeThread::Listener {
public:
    explicit CountingListener(std::shared_ptr<std::atomic<int>> frames) : frames_(std::move(frames)) {}
    void frame(const AVFrame&, const AVStream&, double) override {
        frames_->fetch_add(1);
        if (onFrame) onFrame();
    }
    std::function<void()> onFrame;

private:
    std::shared_ptr<std::atomic<int>> frames_;
};

class DecodeThreadTest : public MediaTest {
protected:
    fs::path movie() {
        fs::create_directories(documents());
        fs::path path = documents() / "clip.mp4";
        MovieFile spec;
        spec.seconds = 20;
        spec.framesPerSecond = 25;
        std::string error;
        EXPECT_TRUE(writeMovie(path, spec, &error)) << error;
        return path;
    }
    static MediaDecodeThread::Options decodeEverything() {
        MediaDecodeThread::Options options;
        options.readAheadSeconds = 1000;
        options.decodeVideo = true;
        return options;
    }
};

TEST_F(DecodeThreadTest, NoListenerCallFollowsStopWhileTheThreadFinishesOnItsOwn) {
    fs::path path = movie();
    auto frames = std::make_shared<std::atomic<int>>(0);
    auto listener = std::make_unique<CountingListener>(frames);
    // Told straight from the thread, so that it is stopped in the middle of
    // the movie however busy the machine is.
    std::mutex mutex;
    std::condition_variable third;
    listener->onFrame = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        if (frames->load() == 3) third.notify_all();
    };
    auto thread =
        std::make_unique<MediaDecodeThread>(MediaDecodeThread::openerFor(path.string()), decodeEverything(), *listener);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(third.wait_for(lock, std::chrono::seconds(10), [&] { return frames->load() >= 3; }));
    }
    thread->stop();
    const int seen = frames->load();
    // The listener goes at once: the thread, still decoding, must not reach it.
    listener.reset();
    thread.reset();

    // Decoding the whole movie again gives the first thread time to call
    // anything it still would.
    auto second = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> ended{false};
    struct EndListener : CountingListener {
        using CountingListener::CountingListener;
        std::atomic<bool>* ended = nullptr;
        void buffered(std::uint64_t, double, bool endOfStream) override {
            if (endOfStream) ended->store(true);
        }
    } whole(second);
    whole.ended = &ended;
    MediaDecodeThread again(MediaDecodeThread::openerFor(path.string()), decodeEverything(), whole);
    ASSERT_TRUE(waitFor([&] { return ended.load(); }));
    EXPECT_EQ(frames->load(), seen);
}

TEST_F(DecodeThreadTest, AListenerMayStopTheThreadFromInsideItsOwnCall) {
    fs::path path = movie();
    auto frames = std::make_shared<std::atomic<int>>(0);
    CountingListener listener(frames);
    std::atomic<MediaDecodeThread*> running{nullptr};
    std::atomic<int> atStop{-1};
    listener.onFrame = [&] {
        MediaDecodeThread* t = running.load();
        if (t && atStop.load() < 0) {
            t->stop();
            atStop = frames->load();
        }
    };
    auto thread =
        std::make_unique<MediaDecodeThread>(MediaDecodeThread::openerFor(path.string()), decodeEverything(), listener);
    running = thread.get();
    ASSERT_TRUE(waitFor([&] { return atStop.load() >= 0; }));
    thread.reset();
    // No frame came after the call that stopped the thread.
    EXPECT_EQ(frames->load(), atStop.load());
}

}  // namespace
