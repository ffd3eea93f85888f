#pragma once
// The colour-string routine every themed screen uses to turn the theme keys of
// the configuration file into colours, and the named theme colours.
//
// Screens differ in which form of the routine they apply and which name table
// they look theme names up in; each screen passes its own form and table:
//
//   HexForm::Full          "#..." is hexadecimal, anything else an rgba notation
//   HexForm::Hex           always hexadecimal, "#" optional
//   HexForm::HexNoneWhite  "none" is white, anything else hexadecimal
//   HexForm::Rgba          always the rgba notation (the photo editor's second routine)
//
//   ThemeTable::LowerCase                      "yellow" ... "transparent", red #8B2A25
//   ThemeTable::Capitalised                    "Yellow" ... "Transparent", red #c80a07
//   ThemeTable::CapitalisedWithLowerTransparent as Capitalised, but "transparent"
//
// No colour is an empty result: a view given none keeps its default.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace tovimar::colors {

using platform::ui::Color;
using platform::ui::OptColor;

enum class HexForm { Full, Hex, HexNoneWhite, Rgba };

enum class ThemeTable { LowerCase, Capitalised, CapitalisedWithLowerTransparent };

// Hex notation: every "#" removed; three characters are each doubled; exactly six
// hexadecimal digits then give red, green and blue (alpha 1). Anything else gives
// no colour.
OptColor colorFromHexNotation(std::string_view text);

// rgba notation: every "rgba(" and ")" removed, split at ","; the leading decimal
// integers of the first three parts (blanks skipped, no digits read as 0, not
// clamped) over 255 are red, green and blue; alpha is always 1 and a fourth part
// is ignored. Fewer than three parts give no colour.
OptColor colorFromRgbaNotation(std::string_view text);

// A colour string (absent when the key holds nothing) in the given form.
OptColor colorWithHexString(const std::optional<std::string>& text, HexForm form);

// A theme colour by name, compared exactly (letter case included) with the
// table; a name not in the table, or none, gives no colour. The clear colour
// for the table's "transparent" entry.
OptColor getThemeColor(const std::optional<std::string>& name, ThemeTable table);

}  // namespace tovimar::colors
