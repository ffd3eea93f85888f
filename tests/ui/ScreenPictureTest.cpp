// The screen drawn as a picture: views at their frames, transforms, clips and
// scroll offsets, their colours and alphas, images placed by their content
// mode, hidden views left out; the platform's own colours where a view sets
// none; texts wrapped and cut as the device cuts them; alerts as tall as their
// message; a video's frame; a web view's address with the app's folders
// written short; the file the host writes has the device's size in pixels.
// Checked by reading pixels back at a few points.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FrameView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLines.h"
#include "platform/ui/WebView.h"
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

// Whether any pixel of the points [x0, x1) x [y0, y1) is dark (text ink on a light ground).
bool inkIn(const Image::Pixels& p, double x0, double y0, double x1, double y1, double scale) {
    for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale); ++y)
        for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x) {
            const unsigned char* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            if (c[0] + c[1] + c[2] < 3 * 100) return true;
        }
    return false;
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

TEST_F(ScreenPicture, AViewKeptAboveTheScreensIsDrawnOverAViewAddedLater) {
    window->addAboveScreens(box(Rect(10, 10, 30, 20), Color::rgba(1, 0, 0)));
    // A screen's view that comes later covers the whole window, under the panel.
    window->addSubview(box(Rect(0, 0, 100, 80), Color::rgba(0, 0, 1)));
    auto p = drawWindowPicture(*window, 1);
    EXPECT_EQ(at(p, 11, 11, 1), kRed);
    EXPECT_EQ(at(p, 50, 50, 1), kBlue);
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

// ---- the platform's defaults ----

TEST_F(ScreenPicture, ViewsWithoutColoursTakeThePlatformsDefaults) {
    root->setBackgroundColor(Color::black());
    // A label without a colour writes black (on a white box, so it shows).
    root->addSubview(box(Rect(0, 0, 100, 40), Color::white()));
    auto label = std::make_shared<Label>(Rect(0, 0, 100, 40));
    label->text = "MMMM";
    label->font = Font::boldSystem(24);
    label->textColor = std::nullopt;  // as a screen leaves it when its theme gives no colour
    root->addSubview(label);
    // A cell and a plain table without colours are white, a grouped table
    // light grey; a cell made clear shows what lies under it.
    auto cell = std::make_shared<TableViewCell>();
    cell->setFrame(Rect(0, 40, 30, 20));
    root->addSubview(cell);
    root->addSubview(std::make_shared<TableView>(Rect(30, 40, 20, 20)));
    root->addSubview(std::make_shared<TableView>(Rect(50, 40, 20, 20), TableViewStyle::Grouped));
    auto clear = std::make_shared<TableViewCell>();
    clear->setFrame(Rect(70, 40, 30, 20));
    clear->setBackgroundColor(Color::clear());
    root->addSubview(clear);

    auto p = drawWindowPicture(*window, 2);
    EXPECT_TRUE(inkIn(p, 0, 0, 100, 40, 2)) << "the label's text shows";
    EXPECT_EQ(at(p, 15, 50, 2), kWhite);
    EXPECT_EQ(at(p, 40, 50, 2), kWhite);
    EXPECT_EQ(at(p, 60, 50, 2), (Rgb{239, 239, 244}));
    EXPECT_EQ(at(p, 85, 50, 2), (Rgb{0, 0, 0}));
}

// ---- texts: wrapped, and cut at their end ----

TEST(TextLayout, LinesBreakAtBlanksAndACutLineEndsInAnEllipsis) {
    // One unit per character: widths count characters.
    const TextMeasure characters = [](const std::string& s) {
        return static_cast<double>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string text;
        double width;
        int lines;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"short", 10, 1, {"short"}},
        // Cut at its end, never at its start, and no blank before the ellipsis.
        {"a title too long", 10, 1, {"a title t" + ellipsis}},
        {"a title  too long", 10, 1, {"a title" + ellipsis}},
        {"line\nbreak", 20, 1, {"line break"}},
        {"line\nbreak", 20, 0, {"line", "break"}},
        {"one two three four", 9, 0, {"one two", "three", "four"}},
        // The last line allowed says there is more.
        {"one two three four", 9, 2, {"one two", "three" + ellipsis}},
        // A word wider than the width breaks between its characters.
        {"abcdefghijkl xy", 5, 0, {"abcde", "fghij", "kl xy"}},
        // Cuts fall between characters, not inside one.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, 1, {"\xC3\xA9\xC3\xA9" + ellipsis}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, 0, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"", 5, 0, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(layOutLines(c.text, c.width, c.lines, characters), c.shown) << c.text;
}

TEST_F(ScreenPicture, ATitleThatDoesNotFitShowsItsStart) {
    // "I", a blank, then more than the button holds, centred: the start shows
    // (ink, then the blank's gap), as a title cut at its end does.
    auto button = Button::withType(ButtonType::Custom);
    button->setFrame(Rect(0, 0, 100, 30));
    button->setTitle("I MMMMMMMMMMMMMMMMMMMMMMMM");
    button->setTitleColor(Color::black());
    button->titleFont = Font::system(17);
    root->addSubview(button);
    auto p = drawWindowPicture(*window, 2);
    double first = -1;
    for (double x = 0; x < 100 && first < 0; x += 0.5)
        if (inkIn(p, x, 0, x + 0.5, 30, 2)) first = x;
    ASSERT_GE(first, 0) << "no title drawn";
    EXPECT_GT(first, 0.5) << "the title runs off the left edge";
    // After the "I" (at most 3 points wide) comes the blank: a gap of at least 3 points.
    double gapStart = first;
    while (gapStart < first + 4 && inkIn(p, gapStart, 0, gapStart + 0.5, 30, 2)) gapStart += 0.5;
    EXPECT_FALSE(inkIn(p, gapStart, 0, gapStart + 3, 30, 2)) << "the title's first word is not where it starts";
}

// The height of the alert's box (270 points wide, in the middle): its light
// rows down a column inside its left edge, where no text reaches.
double alertBoxHeight(const Image::Pixels& p, double scale) {
    const int column = static_cast<int>((p.width / scale - 270) / 2 * scale + 14 * scale);
    int rows = 0;
    for (int y = 0; y < p.height; ++y) {
        const unsigned char* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + column) * 4];
        if (c[0] > 230 && c[1] > 230 && c[2] > 230) ++rows;
    }
    return rows / scale;
}

TEST_F(ScreenPicture, AnAlertsMessageTakesTheLinesItNeeds) {
    auto shown = showRootScreen();
    auto& w = *shown.window;
    auto one = AlertView::make("Notice", "One line", {}, "OK");
    one->show();
    const double oneLine = alertBoxHeight(drawWindowPicture(w, 2), 2);
    one->dismissWithClickedButtonIndex(0, false);

    std::string message = "line 1";
    for (int i = 2; i <= 10; ++i) message += "\nline " + std::to_string(i);
    auto ten = AlertView::make("Notice", message, {}, "OK");
    ten->show();
    auto p = drawWindowPicture(w, 2);
    const double tenLines = alertBoxHeight(p, 2);
    EXPECT_GT(tenLines - oneLine, 9 * 12.0) << "nine more lines of 13-point text";
    // The last line is written: ink just above the button's row (44 points at the box's foot).
    const double boxBottom = (w.frame().height() + tenLines) / 2;
    EXPECT_TRUE(inkIn(p, 100, boxBottom - 44 - 25, 275, boxBottom - 44, 2));
}

// ---- videos and web views ----

TEST_F(ScreenPicture, AVideoShowsItsFrameByItsContentMode) {
    // A frame twice as wide as high, red on the left, blue on the right, in a
    // square view: fitted, with nothing above and below it.
    auto video = std::make_shared<FrameView>(Rect(0, 0, 80, 80));
    video->setContentMode(ContentMode::ScaleAspectFit);
    video->currentFrame = [] {
        Image::Pixels frame{20, 10, {}};
        for (int i = 0; i < 200; ++i) {
            const unsigned char red = i % 20 < 10 ? 255 : 0;
            frame.rgba.insert(frame.rgba.end(), {red, 0, static_cast<unsigned char>(255 - red), 255});
        }
        return std::optional<Image::Pixels>(frame);
    };
    root->addSubview(video);
    auto p = drawWindowPicture(*window, 1);
    EXPECT_EQ(at(p, 10, 40, 1), kRed);
    EXPECT_EQ(at(p, 70, 40, 1), kBlue);
    EXPECT_EQ(at(p, 40, 10, 1), kWhite);
    // No frame: nothing is drawn.
    video->currentFrame = nullptr;
    EXPECT_EQ(at(drawWindowPicture(*window, 1), 10, 40, 1), kWhite);
}

TEST_F(ScreenPicture, AWebViewsAddressShowsTheAppsFoldersShort) {
    writeBundleFile("www/index.html", "<html></html>");
    auto web = std::make_shared<WebView>(Rect(0, 0, 100, 80));
    web->loadRequest(URLRequest::withString("file://" + (bundle_ / "www" / "index.html").string()));
    loop().runUntilIdle();
    root->addSubview(web);
    std::vector<std::string> asked;
    auto shortened = drawWindowPicture(*window, 2, [&](const std::string& address) {
        asked.push_back(address);
        return "file://<bundle>/www/index.html";
    });
    EXPECT_EQ(asked, std::vector<std::string>{"file://" + (bundle_ / "www" / "index.html").string()});
    // Without a form of its own, the picture writes the bundle's folder as <bundle>.
    EXPECT_EQ(drawWindowPicture(*window, 2).rgba, shortened.rgba);
    auto whole = drawWindowPicture(*window, 2, [](const std::string& address) { return address; });
    EXPECT_NE(whole.rgba, shortened.rgba);
}

}  // namespace
