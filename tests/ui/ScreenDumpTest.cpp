// The text dump of the screen: each view on one line with its look (colours
// as #rrggbb, with alpha when not opaque; text colour, font, alignment and
// lines; tints; the images of each button state; disabled, selected and
// hidden flags); a hidden view stands without what it holds.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

using ScreenDump = UiTest;

TEST_F(ScreenDump, EachViewLineCarriesItsLook) {
    writeBundlePng("up.png", 4, 4);
    writeBundlePng("down.png", 4, 4);
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));

    // The window's children are dumped in the order they were added, each line indented two spaces
    // under the window.
    auto label = std::make_shared<Label>(Rect(0, 0, 200, 40));
    label->text = "Hello";
    label->font = Font::boldSystem(20);
    // Opaque, so it is written with six hex digits: #ffffff.
    label->textColor = Color::rgb255(255, 255, 255);
    label->textAlignment = TextAlignment::Center;
    label->numberOfLines = 2;
    // Clear is not opaque, so it gets eight digits with alpha 00: #00000000.
    label->setBackgroundColor(Color::clear());
    window->addSubview(label);

    auto button = std::make_shared<Button>();
    button->setFrame(Rect(0, 40, 40, 44));
    button->setTitle("Go");
    button->setTitleColor(Color::rgb255(0, 0, 0));
    button->setImage(Image::named("up.png"));
    // The highlighted state's image is listed after the normal one, as highlighted-image.
    button->setImage(Image::named("down.png"), ControlState::Highlighted);
    button->setEnabled(false);
    // 0, 161, 225 in hex is 00, a1, e1, so the dump writes tint=#00a1e1.
    button->tintColor = Color::rgb255(0, 161, 225);
    window->addSubview(button);

    auto field = std::make_shared<TextField>(Rect(0, 90, 100, 30));
    field->placeholder = "Name";
    // A font name with a blank is written in quotes.
    field->font = Font::named("Oswald Light", 14);
    field->textAlignment = TextAlignment::Right;
    window->addSubview(field);

    auto shaded = std::make_shared<View>(Rect(0, 120, 10, 10));
    // Alpha 0.6 of 255 is 153, or 0x99, hence bg=#00000099. The view's own alpha of 0.5 is written
    // apart, as alpha=0.5.
    shaded->setBackgroundColor(Color::rgba(0, 0, 0, 0.6));
    shaded->setAlpha(0.5);
    window->addSubview(shaded);

    auto hidden = std::make_shared<View>(Rect(0, 130, 10, 10));
    hidden->setHidden(true);
    // The label inside is left out of the dump; the line ends in hidden.
    hidden->addSubview(std::make_shared<Label>());
    window->addSubview(hidden);

    // Transparent: said, and nothing inside shows. Hidden too: only hidden is said.
    auto clear = std::make_shared<View>(Rect(0, 140, 10, 10));
    clear->setAlpha(0);
    clear->addSubview(std::make_shared<Label>());
    window->addSubview(clear);
    auto hiddenClear = std::make_shared<View>(Rect(0, 150, 10, 10));
    hiddenClear->setAlpha(0);
    hiddenClear->setHidden(true);
    window->addSubview(hiddenClear);

    EXPECT_EQ(dumpView(*window),
              "Window (0, 0, 320, 480)\n"
              "  Label (0, 0, 200, 40) \"Hello\" color=#ffffff font=System-Bold 20 align=center lines=2 bg=#00000000\n"
              "  Button (0, 40, 40, 44) \"Go\" color=#000000 font=System 15 align=center image=up.png "
              "highlighted-image=down.png tint=#00a1e1 disabled\n"
              "  TextField (0, 90, 100, 30) placeholder=\"Name\" color=#000000 font=\"Oswald Light\" 14 align=right\n"
              "  View (0, 120, 10, 10) bg=#00000099 alpha=0.5\n"
              "  View (0, 130, 10, 10) hidden\n"
              "  View (0, 140, 10, 10) transparent\n"
              "  View (0, 150, 10, 10) hidden\n");
}

TEST_F(ScreenDump, ControlsShowTheirStateFlagsOnce) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto sw = std::make_shared<Switch>(Rect(0, 0, 51, 31));
    sw->on = true;
    sw->onTintColor = Color::rgb255(255, 0, 0);
    sw->setEnabled(false);
    window->addSubview(sw);
    auto chosen = std::make_shared<Button>();
    // A button with no frame set shows (0, 0, 0, 0). Selected and highlighted each appear once, in
    // that order.
    chosen->setSelected(true);
    chosen->setHighlighted(true);
    window->addSubview(chosen);
    std::string dump = dumpView(*window);
    // Looked up with find so that other lines do not matter; a failure prints the whole dump.
    EXPECT_NE(dump.find("Switch (0, 0, 51, 31) on on-tint=#ff0000 disabled\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Button (0, 0, 0, 0) selected highlighted\n"), std::string::npos) << dump;
}

}  // namespace
