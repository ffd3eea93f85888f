// The screen drawn as a picture: views at their frames, transforms, clips and
// scroll offsets, their colours and alphas, images placed by their content
// mode, hidden views left out; the file the host writes has the device's
// size in pixels. Checked by reading pixels back at a few points.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel at point (x, y) of a picture drawn at `scale`.
Rgb at(const Image::Pixels& p, double x, double y, double scale) {
    int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
    const unsigned char* c = &p.rgba[(static_cast<std::size_t>(py) * p.width + px) * 4];
    return {c[0], c[1], c[2]};
}

std::shared_ptr<View> box(const Rect& frame, const Color& colour) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(colour);
    return v;
}

const Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kGrey{128, 128, 128};

class ScreenPicture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        platform::ui::Application::shared().setStatusBarHidden(true);
        window = std::make_shared<Window>(Rect(0, 0, 100, 80));
        root = box(Rect(0, 0, 100, 80), Color::white());
        window->addSubview(root);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
};

TEST_F(ScreenPicture, ViewsStandAtTheirFramesAndTransformsInTheirColours) {
    root->addSubview(box(Rect(10, 10, 30, 20), Color::rgba(1, 0, 0)));
    // A translation moves the view from its frame: drawn at x 70 to 90.
    auto moved = box(Rect(50, 40, 20, 20), Color::rgba(0, 0, 1));
    moved->setTransform(AffineTransform::translation(20, 0));
    root->addSubview(moved);
    auto hidden = box(Rect(0, 0, 100, 80), Color::black());
    hidden->setHidden(true);
    root->addSubview(hidden);

    auto p = drawWindowPicture(*window, 2);
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 160);
    EXPECT_EQ(at(p, 11, 11, 2), kRed);
    EXPECT_EQ(at(p, 39, 29, 2), kRed);
    EXPECT_EQ(at(p, 41, 11, 2), kWhite);
    EXPECT_EQ(at(p, 55, 45, 2), kWhite) << "the untransformed place stays empty";
    EXPECT_EQ(at(p, 75, 45, 2), kBlue);
    EXPECT_EQ(at(p, 89, 59, 2), kBlue);
}

TEST_F(ScreenPicture, ClipsScrollOffsetsAndAlphaShapeWhatShows) {
    // A clipping parent cuts its child at its own edge (x 40).
    auto clipping = box(Rect(0, 60, 40, 20), Color::white());
    clipping->setClipsToBounds(true);
    clipping->addSubview(box(Rect(20, 0, 60, 20), Color::rgba(0, 1, 0)));
    root->addSubview(clipping);
    // A scroll view shows its content from the offset: the child at content x 60 shows at x 60 - 50.
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 50, 30));
    scroll->contentSize = {200, 30};
    scroll->addSubview(box(Rect(60, 0, 20, 30), Color::rgba(0, 0, 1)));
    scroll->setContentOffset({50, 0});
    root->addSubview(scroll);
    // Black at half alpha over white is grey.
    auto half = box(Rect(60, 0, 40, 30), Color::black());
    half->setAlpha(0.5);
    root->addSubview(half);

    auto p = drawWindowPicture(*window, 1);
    EXPECT_EQ(at(p, 30, 70, 1), kGreen);
    EXPECT_EQ(at(p, 45, 70, 1), kWhite) << "clipped away";
    EXPECT_EQ(at(p, 15, 15, 1), kBlue);
    EXPECT_EQ(at(p, 35, 15, 1), kWhite);
    Rgb grey = at(p, 80, 15, 1);
    EXPECT_NEAR(grey.r, kGrey.r, 2);
    EXPECT_EQ(grey.r, grey.b);
}

TEST_F(ScreenPicture, ImagesArePlacedByTheirContentMode) {
    // A grey picture twice as wide as high, in square views.
    writeBundlePng("wide.png", 40, 20);
    auto image = Image::named("wide.png");
    ASSERT_TRUE(image);
    struct Case {
        ContentMode mode;
        Point inside, outside;
    };
    // Square views of 40 at x 0 and 50: fit leaves bands above and below; fill
    // stretches to the full height; top keeps the natural size at the top edge.
    const Case cases[] = {
        {ContentMode::ScaleAspectFit, {20, 20}, {20, 5}},
        {ContentMode::ScaleToFill, {20, 5}, {45, 5}},
        {ContentMode::Top, {20, 15}, {20, 30}},
        {ContentMode::Center, {20, 20}, {20, 5}},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<ImageView>(image);
        view->setFrame(Rect(0, 0, 40, 40));
        view->setContentMode(c.mode);
        root->addSubview(view);
        auto p = drawWindowPicture(*window, 1);
        Rgb in = at(p, c.inside.x, c.inside.y, 1);
        EXPECT_NEAR(in.r, 128, 2) << static_cast<int>(c.mode);
        EXPECT_EQ(at(p, c.outside.x, c.outside.y, 1), kWhite) << static_cast<int>(c.mode);
        view->removeFromSuperview();
    }
}

TEST_F(ScreenPicture, TheFileHasTheDevicesScreenInPixels) {
    auto shown = showRootScreen();
    shown.root->view()->setBackgroundColor(Color::rgba(1, 0, 0));
    std::string path = (home_ / "screen.png").string();
    std::string error;
    Size size;
    ASSERT_TRUE(writeScreenPicture(path, &error, &size)) << error;
    EXPECT_EQ(size.width, 750);
    EXPECT_EQ(size.height, 1334);
    auto read = Image::fromFile(path);
    ASSERT_TRUE(read);
    auto p = read->pixels();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 750);
    EXPECT_EQ(p->height, 1334);
    EXPECT_EQ(at(*p, 187, 400, 2), kRed);

    EXPECT_FALSE(writeScreenPicture((home_ / "no-such-folder" / "x.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
