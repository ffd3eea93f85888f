// Feeds any bytes to the colour-string routine in every form, and to the theme
// look-up, and checks what the forms share.

#include "common/Colors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inUnitRange(const platform::ui::Color& c) {
    return c.red >= 0 && c.red <= 1 && c.green >= 0 && c.green <= 1 && c.blue >= 0 && c.blue <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar::colors;
    const std::string text(reinterpret_cast<const char*>(data), size);

    auto full = colorWithHexString(text, HexForm::Full);
    auto hex = colorWithHexString(text, HexForm::Hex);
    auto noneWhite = colorWithHexString(text, HexForm::HexNoneWhite);
    auto rgba = colorWithHexString(text, HexForm::Rgba);

    // Hexadecimal colours are opaque and within range.
    if (hex) check(inUnitRange(*hex) && hex->alpha == 1);
    // "none" aside, the hex forms agree.
    if (text != "none") check(hex == noneWhite);
    // The full form reads "#" strings as hex and others as rgba.
    check(full == (text.find('#') != std::string::npos ? hex : rgba));
    // rgba colours are opaque with finite components.
    if (rgba)
        check(rgba->alpha == 1 && std::isfinite(rgba->red) && std::isfinite(rgba->green) && std::isfinite(rgba->blue));

    for (auto table : {ThemeTable::LowerCase, ThemeTable::Capitalised, ThemeTable::CapitalisedWithLowerTransparent})
        if (auto theme = getThemeColor(text, table)) check(theme->alpha == 1 || theme->alpha == 0);
    return 0;
}
