// The video-player engine on movies made at test time: preparing local and
// network media, its reports, seeking, the end, the frame its surface shows,
// buffering at the end of what a slow server sent, the segment cache (its file,
// its updates, its completion), servers without ranges, and addresses the
// opening rule refuses.

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/core/Recorder.h"
#include "platform/core/Settings.h"
#include "platform/media/FFmpegVideoPlayer.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/SegmentCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "support/LoopbackServer.h"

using namespace platform;
using namespace platform::media;
using namespace tovimar::test;
namespace fs = std::filesystem;

namespace {

// Records every report by name, and the values that come with them.
class Reports : public VideoPlayerDelegate {
public:
    // Report names in the order they arrived; tests compare order and counts against it.
    std::vector<std::string> names;
    // Only the latest cacheUpdate is kept; each update replaces the previous one.
    std::vector<std::int64_t> lastCache;
    // Every download-rate update, in order.
    std::vector<int> rates;
    std::string error;
    // Set by the fixture before any prepare, because it is passed to the engine from
    // playerPreferences.
    fs::path cacheFolder;
    // Read in playerPreferences, so a test must change it before calling prepare for it to take
    // effect.
    bool useCache = true;

    // The first report of a prepare; it passes decoding hint 1 to the engine.
    void managerPreferences(VideoPlayerEngine& e) override {
        names.push_back("managerPreferences");
        e.setDecodingSchemeHint(1);
    }
    // Cache settings reach the engine only here, during preparation. They are not passed in
    // advance.
    void playerPreferences(VideoPlayerEngine& e) override {
        names.push_back("playerPreferences");
        e.setUseCache(useCache);
        e.setCacheDirectory(cacheFolder);
    }
    void prepared() override { names.push_back("prepared"); }
    void playbackComplete() override { names.push_back("complete"); }
    void failed(const ui::Error& e) override {
        names.push_back("error");
        error = e.description;
    }
    void seekComplete() override { names.push_back("seekComplete"); }
    void notSeekable() override { names.push_back("notSeekable"); }
    void bufferingStart() override { names.push_back("bufferingStart"); }
    void bufferingEnd() override { names.push_back("bufferingEnd"); }
    void downloadRateUpdate(int kb) override { rates.push_back(kb); }
    void cacheNotAvailable() override { names.push_back("cacheNotAvailable"); }
    void cacheStart() override { names.push_back("cacheStart"); }
    void cacheUpdate(const std::vector<std::int64_t>& p) override { lastCache = p; }
    void cacheComplete() override { names.push_back("cacheComplete"); }

    // Both helpers search the whole list each time; `names` is never trimmed except by the tests
    // themselves.
    bool saw(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    std::size_t count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
};

class VideoEngineTest : public MediaTest {
protected:
    void SetUp() override {
        // A 320×240 carrier; setup adds the engine's surface as its only subview, which later
        // checks count on.
        carrier = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 240));
        reports = std::make_shared<Reports>();
        reports->cacheFolder = env().sandbox().caches() / "MediasCaches";
        engine = std::make_shared<FFmpegVideoPlayer>();
        engine->setupPlayerWithCarrierView(carrier, reports);
    }
    // Writes the movie into Documents and returns its path. Tests then pass just the name, which
    // the engine resolves against Documents: "clip.mp4" prepares, while "missing.mp4" fails.
    fs::path movie(const std::string& name, MovieFile spec = {}) {
        fs::path path = documents() / name;
        fs::create_directories(path.parent_path());
        std::string error;
        EXPECT_TRUE(writeMovie(path, spec, &error)) << error;
        return path;
    }
    // prepareAsync returns at once; "prepared" or "error" arrives later and is awaited with
    // waitForReport.
    void prepare(const std::string& source) {
        engine->setDataSource(source);
        engine->prepareAsync();
    }
    bool waitForReport(const std::string& name) { return waitFor([&] { return reports->saw(name); }); }
    // `ranges` defaults to true. Passing false gives a server whose replies lack range support.
    ServerReply media(std::string body, std::optional<bool> ranges = true) {
        ServerReply r;
        r.body = std::move(body);
        r.contentType = "video/mp4";
        r.ranges = ranges;
        return r;
    }

    std::shared_ptr<ui::View> carrier;
    std::shared_ptr<Reports> reports;
    std::shared_ptr<FFmpegVideoPlayer> engine;
};

TEST_F(VideoEngineTest, ALocalMoviePlaysOnTheClockToItsEndShowingItsFrames) {
    movie("clip.mp4");
    prepare("clip.mp4");
    // The two preference reports arrive synchronously inside prepare, before any asynchronous work
    // reports.
    EXPECT_EQ(reports->names, (std::vector<std::string>{"managerPreferences", "playerPreferences"}));
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    // A second, give or take the AAC track's last frame of padding.
    const std::int64_t duration = engine->getDuration();
    EXPECT_NEAR(duration, 1000, 30);
    EXPECT_TRUE(reports->saw("cacheNotAvailable"));
    EXPECT_FALSE(engine->isPlaying());

    engine->start();
    loop().advance(0.5);
    // Exactly 500 after advancing 0.5 s: position follows the test's clock, not wall time.
    EXPECT_EQ(engine->getCurrentPosition(), 500);
    EXPECT_NEAR(engine->framesShown(), 6, 1);  // ten frames a second, the first at 0
    engine->pause();
    // Two seconds paused leave the position where it was.
    loop().advance(2.0);
    EXPECT_EQ(engine->getCurrentPosition(), 500);
    engine->start();
    // The second start plays the remaining ~0.5 s and reaches the end inside this 1 s step;
    // complete must come only once.
    loop().advance(1.0);
    EXPECT_EQ(reports->count("complete"), 1u);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_NEAR(engine->getCurrentPosition(), duration, 1);
    EXPECT_NEAR(engine->framesShown(), 10, 1);
    // About one second of 44100 Hz audio was decoded alongside the frames.
    EXPECT_NEAR(static_cast<double>(engine->samplesDecoded()) / 44100, 1.0, 0.1);
    // The surface in the carrier shows what a viewer sees.
    ASSERT_EQ(carrier->subviews().size(), 1u);
    EXPECT_NE(carrier->subviews()[0]->describe().find("completed "), std::string::npos)
        << carrier->subviews()[0]->describe();
}

// While the app is away (a background task keeping it running) the engine's
// video pauses where it is, a start asked meanwhile waits, and it goes on
// once the app is active again (the media output hears it start again, and
// the record shows the pause and the going on); one the screen paused stays
// paused.
TEST_F(VideoEngineTest, AMovieWaitsWhileTheAppIsAwayAndGoesOnOnItsReturn) {
    movie("clip.mp4", MovieFile{2.0});
    prepare("clip.mp4");
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    int starts = 0;
    // Counts how many times the media output hears playback start.
    auto watch = MediaOutput::current().watchStarts([&](const PlayingOutput&) { ++starts; });
    engine->start();
    loop().advance(0.5);
    auto& app = ui::Application::shared();
    const auto task = app.beginBackgroundTask({});
    app.enterBackground();
    EXPECT_FALSE(engine->isPlaying());
    // Ten seconds away must not move a 2 s movie, so it cannot reach its end unseen.
    loop().advance(10);
    EXPECT_EQ(engine->getCurrentPosition(), 500);
    EXPECT_EQ(reports->count("complete"), 0u) << "it does not end unseen";
    engine->start();
    EXPECT_FALSE(engine->isPlaying()) << "a start asked while away waits";
    app.enterForeground();
    EXPECT_TRUE(engine->isPlaying());
    // Two starts: the one at the beginning and the going on at foreground; the start asked while
    // away adds none of its own.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(env().recorder().texts("video"), (std::vector<std::string>{"pause (away) clip.mp4", "go on clip.mp4"}));
    loop().advance(0.5);
    // 500 ms before going away plus the 0.5 s step just taken.
    EXPECT_EQ(engine->getCurrentPosition(), 1000);

    engine->pause();
    app.enterBackground();
    app.enterForeground();
    EXPECT_FALSE(engine->isPlaying()) << "what was paused stays paused";
    app.endBackgroundTask(task);
}

TEST_F(VideoEngineTest, TheSurfaceDrawsTheFrameThatShowsNow) {
    // A 2 s, 160×40 movie at ten frames a second, so after 1.5 s the frame shown is number 15.
    movie("bars.mov", MovieFile{2.0, 160, 40, 10, 440, "mov"});
    prepare("bars.mov");
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    engine->start();
    loop().advance(1.5);
    // A reference dynamic_cast throws if the subview is not a VideoSurfaceView, failing the test.
    auto& surface = dynamic_cast<VideoSurfaceView&>(*carrier->subviews().at(0));
    // currentFrame is a callable, so it is checked to be set before it is called.
    ASSERT_TRUE(surface.currentFrame);
    auto frame = surface.currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(showsPatternFrame(frame->width, frame->height, frame->rgba, 15));
    engine->pause();
    loop().advance(1.0);
    frame = surface.currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(showsPatternFrame(frame->width, frame->height, frame->rgba, 15)) << "a paused video stands still";
    // Hidden (the app went inactive), the video shows nothing.
    engine->showVideo(false);
    EXPECT_FALSE(engine->currentFrame());
}

TEST_F(VideoEngineTest, RequestsOutOfStateAreIgnored) {
    // With no data source, each of these must be a no-op: the state stays idle and no report is
    // sent.
    engine->start();
    engine->pause();
    engine->seekTo(100);
    engine->prepareAsync();  // no data source yet
    EXPECT_EQ(engine->stateName(), "idle");
    EXPECT_TRUE(reports->names.empty());
    movie("clip.mp4");
    prepare("clip.mp4");
    // If this change took effect, "other.mp4" does not exist and no "prepared" would come, so the
    // wait below proves it was ignored.
    engine->setDataSource("other.mp4");  // while preparing
    engine->start();                     // before it is prepared
    ASSERT_TRUE(waitForReport("prepared"));
    EXPECT_FALSE(engine->isPlaying());
    engine->unSetupPlayer();
    // Calling unSetupPlayer twice must be harmless; afterwards the surface is gone from the
    // carrier.
    engine->unSetupPlayer();
    engine->reset();
    EXPECT_FALSE(engine->isSetUp());
    EXPECT_TRUE(carrier->subviews().empty());
    // Set up again, the engine plays for the next screen.
    engine->setupPlayerWithCarrierView(carrier, reports);
    prepare("clip.mp4");
    // The count is 2 because `names` was never cleared: one "prepared" from before the teardown,
    // one after.
    ASSERT_TRUE(waitFor([&] { return reports->count("prepared") == 2; }));
}

TEST_F(VideoEngineTest, ASeekLandsThenBufferingEnds) {
    movie("clip.mp4", MovieFile{2.0});
    prepare("clip.mp4");
    ASSERT_TRUE(waitForReport("prepared"));
    engine->start();
    loop().advance(0.2);
    engine->seekTo(1500);
    // The position reports the target at once, before the seek has landed.
    EXPECT_EQ(engine->getCurrentPosition(), 1500);
    ASSERT_TRUE(waitForReport("bufferingEnd"));
    auto seek = std::find(reports->names.begin(), reports->names.end(), "seekComplete");
    auto start = std::find(reports->names.begin(), reports->names.end(), "bufferingStart");
    auto end = std::find(reports->names.begin(), reports->names.end(), "bufferingEnd");
    // Iterator order within `names` shows buffering began before it ended. A missing start would
    // point past `end` and fail the comparison.
    EXPECT_TRUE(start < end && seek != reports->names.end());
    loop().advance(0.6);
    // 1500 ms plus 600 ms passes the 2 s end.
    EXPECT_TRUE(reports->saw("complete"));
}

TEST_F(VideoEngineTest, AddressesTheOpeningRuleRefusesFailWithAReport) {
    movie("clip.mp4");
    fs::path outside = outsideFolder() / "secret.mp4";
    ASSERT_TRUE(writeMovie(outside, MovieFile{}));
    fs::create_symlink(outside, documents() / "link.mp4");
    const std::string refused[] = {
        "concat:clip.mp4|clip.mp4",                   // a name, but no file of that name in Documents
        "subfile:,,start,0,end,100,,:clip.mp4",       // likewise
        "concat:" + (documents() / "clip.mp4").string(),
        "../" + outside.parent_path().filename().string() + "/secret.mp4",
        "link.mp4",                                   // a link out of Documents
        "file://" + outside.string(),
        "ftp://127.0.0.1/clip.mp4",
        "missing.mp4",
        "",
    };
    for (const auto& source : refused) {
        SCOPED_TRACE(source);
        // Each case starts from a reset engine with cleared names, so an earlier "error" cannot
        // satisfy the wait.
        engine->reset();
        reports->names.clear();
        prepare(source);
        ASSERT_TRUE(waitForReport("error"));
        EXPECT_FALSE(reports->saw("prepared"));
        // A refused source leaves no duration behind.
        EXPECT_EQ(engine->getDuration(), 0);
    }
}

TEST_F(VideoEngineTest, ANetworkMovieIsCachedInAFileNamedByTheHashOfItsAddress) {
    LoopbackServer server;
    const std::string bytes = makeMovie(MovieFile{});
    server.reply("/clip.mp4", media(bytes));
    std::string url = server.url("/clip.mp4");
    prepare(url);
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    EXPECT_TRUE(reports->saw("cacheStart"));
    // The cache file lies in the folder given in playerPreferences, under a 32-character name that
    // SegmentCache::fileNameFor derives from the full URL.
    EXPECT_EQ(engine->cacheFile(), reports->cacheFolder / SegmentCache::fileNameFor(url));
    EXPECT_EQ(SegmentCache::fileNameFor(url).size(), 32u);
    engine->start();
    ASSERT_TRUE(waitFor([&] {
        // The clock steps inside the predicate so playback advances between polls while the
        // download runs in real time.
        loop().advance(0.25);
        return reports->saw("complete");
    }));
    EXPECT_TRUE(reports->saw("cacheComplete"));
    ASSERT_GE(reports->lastCache.size(), 2u);
    EXPECT_EQ(reports->lastCache.front(), 0);
    // The last cache update spans from 0 to the movie's full duration, matching cacheComplete.
    EXPECT_EQ(reports->lastCache.back(), engine->getDuration());
    EXPECT_FALSE(reports->rates.empty());
    // Every request asked for a range.
    for (const auto& r : server.requestsTo("/clip.mp4")) EXPECT_TRUE(r.header("Range").has_value());
    // The cache file holds the served bytes exactly, so the ranged pieces were stored in their
    // right places.
    EXPECT_EQ(readFile(engine->cacheFile()), bytes);
    // The frame that shows is read from the cache, not fetched again.
    const auto requests = server.requestsTo("/clip.mp4").size();
    EXPECT_TRUE(engine->currentFrame());
    EXPECT_EQ(server.requestsTo("/clip.mp4").size(), requests);
}

TEST_F(VideoEngineTest, NetworkMediaReadWithoutTheCacheShowNoFrame) {
    LoopbackServer server;
    server.reply("/clip.mp4", media(makeMovie(MovieFile{})));
    reports->useCache = false;
    prepare(server.url("/clip.mp4"));
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    engine->start();
    loop().advance(0.5);
    // Frames were shown during playback, yet asking for the current frame must not fetch anything.
    EXPECT_GT(engine->framesShown(), 0);
    const auto requests = server.requestsTo("/clip.mp4").size();
    EXPECT_FALSE(engine->currentFrame()) << "that would download the movie a second time";
    EXPECT_EQ(server.requestsTo("/clip.mp4").size(), requests);
}

TEST_F(VideoEngineTest, NetworkFailuresAreReported) {
    LoopbackServer server;
    // 5000 bytes of 'x' are served with a good status but are not a movie; the 404 carries a body
    // too.
    server.reply("/garbage.mp4", media(std::string(5000, 'x')));
    ServerReply missing = media("not here");
    missing.status = 404;
    server.reply("/missing.mp4", missing);
    for (const char* path : {"/garbage.mp4", "/missing.mp4"}) {
        SCOPED_TRACE(path);
        engine->reset();
        reports->names.clear();
        prepare(server.url(path));
        ASSERT_TRUE(waitForReport("error"));
        EXPECT_FALSE(reports->saw("prepared"));
    }
    // Without the cache, the same refusal comes from FFmpeg's own reader.
    reports->useCache = false;
    engine->reset();
    reports->names.clear();
    prepare(server.url("/missing.mp4"));
    ASSERT_TRUE(waitForReport("error"));
    // With the cache off, the engine reports cacheNotAvailable as well as the error.
    EXPECT_TRUE(reports->saw("cacheNotAvailable"));
}

TEST_F(VideoEngineTest, AServerWithoutRangesServesAMovieThatCannotBeSought) {
    LoopbackServer server;
    server.reply("/clip.mp4", media(makeMovie(MovieFile{}), false));
    prepare(server.url("/clip.mp4"));
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    engine->start();
    engine->seekTo(500);
    ASSERT_TRUE(waitForReport("notSeekable"));
    EXPECT_FALSE(reports->saw("seekComplete"));
    // Still 0: the clock was never advanced, and the refused seek must not move the position.
    EXPECT_EQ(engine->getCurrentPosition(), 0);
}

TEST_F(VideoEngineTest, PlaybackWaitsAtTheEndOfWhatAStalledServerSentThenGoesOn) {
    LoopbackServer server;
    std::string bytes = makeMovie(MovieFile{2.0});
    ServerReply reply = media(bytes);
    // The server stops after half the bytes until released, so playback must stall partway
    // through.
    reply.stallAfterBytes = bytes.size() / 2;
    server.reply("/clip.mp4", reply);
    prepare(server.url("/clip.mp4"));
    ASSERT_TRUE(waitForReport("prepared")) << reports->error;
    engine->start();
    ASSERT_TRUE(waitFor([&] {
        loop().advance(0.25);
        return reports->saw("bufferingStart");
    }));
    std::int64_t stalledAt = engine->getCurrentPosition();
    EXPECT_GT(stalledAt, 0);
    EXPECT_LT(stalledAt, 2000);
    loop().advance(1.0);
    // While buffering, a full second on the clock leaves the position unchanged.
    EXPECT_EQ(engine->getCurrentPosition(), stalledAt);
    // The cache cannot complete while half the file is still unsent.
    EXPECT_FALSE(reports->saw("cacheComplete"));
    server.release("/clip.mp4");
    ASSERT_TRUE(waitFor([&] {
        loop().advance(0.25);
        return reports->saw("complete");
    }));
    EXPECT_TRUE(reports->saw("bufferingEnd"));
    EXPECT_TRUE(reports->saw("cacheComplete"));
}

}  // namespace
