// The frame of a video at a moment: the one that shows then (the last that
// starts at or before it), from the media of a fresh input; none for media
// without video or that cannot be read.

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/media/VideoFrames.h"

using namespace platform;
using namespace platform::media;
using namespace tovimar::test;

namespace {

class VideoFrames : public MediaTest {
protected:
    std::optional<ui::Image::Pixels> frameAt(const std::string& path, double seconds) {
        MediaOpenOptions options;
        options.timeoutSeconds = 5;
        return videoFrameAt(MediaDecodeThread::openerFor(path), options, seconds);
    }
};

TEST_F(VideoFrames, TheFrameAtAMomentIsTheOneThatShowsThen) {
    // Two seconds at ten frames a second: frame i starts at i / 10 s.
    const auto path = (documents() / "bars.mov").string();
    std::filesystem::create_directories(documents());
    ASSERT_TRUE(writeMovie(path, MovieFile{2.0, 160, 40, 10, 0, "mov"}));
    const struct {
        double seconds;
        int frame;
    } cases[] = {{0, 0}, {0.55, 5}, {1.0, 10}, {1.5, 15}, {1.99, 19}, {30, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto picture = frameAt(path, c.seconds);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 160);
        EXPECT_EQ(picture->height, 40);
        EXPECT_TRUE(showsPatternFrame(picture->width, picture->height, picture->rgba, c.frame));
        // Five frames on, every bar has turned: the frame told apart from its neighbours.
        EXPECT_FALSE(showsPatternFrame(picture->width, picture->height, picture->rgba, c.frame + 5));
    }
}

TEST_F(VideoFrames, MediaWithoutAPictureGiveNone) {
    const auto sound = tone("tone.mp3", toneOfSeconds(0.5));
    EXPECT_FALSE(frameAt(sound.string(), 0.2));
    EXPECT_FALSE(frameAt((documents() / "missing.mov").string(), 0.2));
    std::filesystem::path outside = outsideFolder() / "outside.mov";
    ASSERT_TRUE(writeMovie(outside, MovieFile{}));
    EXPECT_FALSE(frameAt(outside.string(), 0.2)) << "read only through the opening rule";
}

}  // namespace
