/*
 * Checks how colorWithHexString turns a text into a colour under each HexForm, and how
 * getThemeColor finds a named colour in each ThemeTable. Expected colours are written as Rgba
 * values in 0–1 units, built with rgb255 or hex. colourIs compares the returned optional colour
 * with the expected one, and both sides must also agree on whether any colour exists at all. Each
 * parameterised case holds a text or name (possibly absent), a form or table, and the expected
 * result, where kNone means no colour is expected. The PrintTo overloads give each case a readable
 * name in gtest output.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Colors.h"

using platform::ui::Color;
using platform::ui::OptColor;
using tovimar::colors::colorWithHexString;
using tovimar::colors::getThemeColor;
using tovimar::colors::HexForm;
using tovimar::colors::ThemeTable;

namespace {

// An expected colour in the same 0–1 units as the returned colour's components, so a case can be
// written without building a platform colour.
struct Rgba {
    double r, g, b, a;
};

// Divides each channel by 255 and fixes alpha at 1. Nothing is clamped, so rgb255(300, 0, 0) gives
// a red of about 1.176, which is what the unclamped rgba cases expect.
Rgba rgb255(double r, double g, double b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }
// Splits a 24-bit value into three bytes, with the high byte as red. For example, 0xaabbcc gives
// 170, 187 and 204, which rgb255 turns into about 0.667, 0.733 and 0.8.
Rgba hex(unsigned v) { return rgb255((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
const Rgba kWhite{1, 1, 1, 1};
const Rgba kBlack{0, 0, 0, 1};
// Alpha 0 makes kClear the only expected colour here that is not opaque; the theme tables'
// transparent entries must match it.
const Rgba kClear{0, 0, 0, 0};

// Only PrintTo uses this, to name cases. The final return covers a value outside the four
// enumerators, which a switch over an enum class cannot rule out.
const char* formName(HexForm f) {
    switch (f) {
        case HexForm::Full: return "full";
        case HexForm::Hex: return "hex";
        case HexForm::HexNoneWhite: return "hex-none-white";
        case HexForm::Rgba: return "rgba";
    }
    return "?";
}

// Prints the four components of a returned colour for failure messages, or "no colour" when the
// optional is empty.
std::string describe(const OptColor& c) {
    if (!c) return "no colour";
    return "(" + std::to_string(c->red) + ", " + std::to_string(c->green) + ", " + std::to_string(c->blue) + ", " +
           std::to_string(c->alpha) + ")";
}

::testing::AssertionResult colourIs(const OptColor& actual, const std::optional<Rgba>& expected) {
    // An expected kNone succeeds only when nothing was returned. Any colour that did come back is
    // shown through describe, so the failure tells what was parsed.
    if (!expected) {
        if (!actual) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected no colour, got " << describe(actual);
    }
    if (!actual) return ::testing::AssertionFailure() << "expected a colour, got none";
    // Components are compared within 1e-6 rather than exactly, because expected values come from
    // divisions by 255 and a rounding difference in the last bits must not fail a case.
    const double eps = 1e-6;
    if (std::abs(actual->red - expected->r) > eps || std::abs(actual->green - expected->g) > eps ||
        std::abs(actual->blue - expected->b) > eps || std::abs(actual->alpha - expected->a) > eps)
        return ::testing::AssertionFailure() << "got " << describe(actual);
    return ::testing::AssertionSuccess();
}

// text is optional so that an absent value can be tested apart from an empty string. expected is
// optional so that kNone can mean that no colour should come back.
struct ColourCase {
    std::optional<std::string> text;
    HexForm form;
    std::optional<Rgba> expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing case, for
// example: hex form of "#abc".
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << formName(c.form) << " form of " << (c.text ? "\"" + *c.text + "\"" : std::string("<absent>"));
}

class ColourStrings : public ::testing::TestWithParam<ColourCase> {};

// Every ColourStrings instantiation below runs this one check over its own list of cases.
TEST_P(ColourStrings, ReadAsTheFormSays) {
    const auto& c = GetParam();
    EXPECT_TRUE(colourIs(colorWithHexString(c.text, c.form), c.expected));
}

// An empty optional Rgba. Passed as expected, it requires colorWithHexString to return no colour.
const std::optional<Rgba> kNone;

// Three digits stand for six; "#" is needed in the full form only.
INSTANTIATE_TEST_SUITE_P(
    ShortAndLongHex, ColourStrings,
    ::testing::Values(
        ColourCase{"#abc", HexForm::Full, hex(0xaabbcc)}, ColourCase{"#aabbcc", HexForm::Full, hex(0xaabbcc)},
        ColourCase{"#abc", HexForm::Hex, hex(0xaabbcc)}, ColourCase{"#aabbcc", HexForm::Hex, hex(0xaabbcc)},
        ColourCase{"#abc", HexForm::HexNoneWhite, hex(0xaabbcc)},
        ColourCase{"#aabbcc", HexForm::HexNoneWhite, hex(0xaabbcc)}, ColourCase{"abc", HexForm::Hex, hex(0xaabbcc)},
        ColourCase{"abc", HexForm::HexNoneWhite, hex(0xaabbcc)}, ColourCase{"abc", HexForm::Full, kNone},
        ColourCase{"ff0000", HexForm::Hex, hex(0xff0000)}, ColourCase{"ffffff", HexForm::Full, kNone},
        ColourCase{"#FFF", HexForm::HexNoneWhite, kWhite}, ColourCase{"fff", HexForm::HexNoneWhite, kWhite},
        ColourCase{"#ffffff", HexForm::Full, kWhite}, ColourCase{"#8B2A25", HexForm::Full, hex(0x8b2a25)},
        // Every "#" is removed, wherever it stands.
        ColourCase{"##a#bc", HexForm::Full, hex(0xaabbcc)}, ColourCase{"ab#cdef", HexForm::Full, hex(0xabcdef)},
        ColourCase{"ab#cdef", HexForm::Hex, hex(0xabcdef)}));

// Once every "#" is removed, a length of 2, 4, 5, 7 or 8 characters gives no colour in each form
// tried, and so does an empty remainder, whether from "#" alone or "".
INSTANTIATE_TEST_SUITE_P(
    WrongLengths, ColourStrings,
    ::testing::Values(ColourCase{"#ab", HexForm::Full, kNone}, ColourCase{"#abcd", HexForm::Hex, kNone},
                      ColourCase{"#abcde", HexForm::Full, kNone}, ColourCase{"#abcde", HexForm::Hex, kNone},
                      ColourCase{"#abcde", HexForm::HexNoneWhite, kNone}, ColourCase{"#abcdefa", HexForm::Full, kNone},
                      ColourCase{"#abcdefa", HexForm::Hex, kNone}, ColourCase{"#abcdefa", HexForm::HexNoneWhite, kNone},
                      ColourCase{"#aabbccdd", HexForm::Full, kNone}, ColourCase{"#aabbccdd", HexForm::Hex, kNone},
                      ColourCase{"#", HexForm::Full, kNone}, ColourCase{"", HexForm::Hex, kNone}));

// Six characters that are not all hexadecimal digits give no colour.
INSTANTIATE_TEST_SUITE_P(
    NonHexDigits, ColourStrings,
    ::testing::Values(ColourCase{"#gggggg", HexForm::Full, kNone}, ColourCase{"#12345z", HexForm::Hex, kNone},
                      ColourCase{"#12 456", HexForm::HexNoneWhite, kNone}, ColourCase{"#0x1234", HexForm::Full, kNone},
                      ColourCase{"#-12345", HexForm::Full, kNone}, ColourCase{"#xyz", HexForm::Hex, kNone}));

// Only the full form (and the photo editor's rgba routine) reads rgba; alpha is
// never used and values are not clamped.
INSTANTIATE_TEST_SUITE_P(
    RgbaNotation, ColourStrings,
    ::testing::Values(ColourCase{"rgba(255,0,0,0.5)", HexForm::Full, rgb255(255, 0, 0)},
                      ColourCase{"rgba(255, 0, 0, 0.5)", HexForm::Full, rgb255(255, 0, 0)},
                      ColourCase{"rgba(255,0,0,0.2)", HexForm::Full, rgb255(255, 0, 0)},
                      ColourCase{"rgba(0, 128, 255, 1)", HexForm::Full, rgb255(0, 128, 255)},
                      ColourCase{"rgba(300,0,0,1)", HexForm::Full, rgb255(300, 0, 0)},
                      ColourCase{"rgba(12,34,56)", HexForm::Full, rgb255(12, 34, 56)},
                      ColourCase{"rgba(1x,2.9,abc,9)", HexForm::Full, rgb255(1, 2, 0)},
                      ColourCase{"rgba(-5,0,0,1)", HexForm::Full, rgb255(-5, 0, 0)},
                      ColourCase{"rgba(255,0,0,0.5)", HexForm::Hex, kNone},
                      ColourCase{"rgba(255,0,0,0.5)", HexForm::HexNoneWhite, kNone},
                      ColourCase{"rgba(0, 128, 255, 1)", HexForm::Rgba, rgb255(0, 128, 255)},
                      // Only "rgba(" is removed: "rgb(255" reads as 0.
                      ColourCase{"rgb(255,0,0)", HexForm::Full, kBlack},
                      ColourCase{"rgb(255,0,0)", HexForm::Rgba, kBlack},
                      // Fewer than three parts: no colour, nothing read past the end.
                      ColourCase{"rgba(255,0)", HexForm::Full, kNone}, ColourCase{"rgba(255)", HexForm::Full, kNone},
                      ColourCase{"", HexForm::Full, kNone}, ColourCase{"red", HexForm::Full, kNone},
                      ColourCase{"#aabbcc", HexForm::Rgba, kNone}, ColourCase{",,", HexForm::Full, kBlack}));

// "none" is white in one form only; an absent value is no colour in every form.
INSTANTIATE_TEST_SUITE_P(
    NoneAndAbsent, ColourStrings,
    ::testing::Values(ColourCase{"none", HexForm::HexNoneWhite, kWhite},
                      ColourCase{"None", HexForm::HexNoneWhite, kNone}, ColourCase{"none", HexForm::Full, kNone},
                      ColourCase{"none", HexForm::Hex, kNone}, ColourCase{"none", HexForm::Rgba, kNone},
                      ColourCase{std::nullopt, HexForm::Full, kNone}, ColourCase{std::nullopt, HexForm::Hex, kNone},
                      ColourCase{std::nullopt, HexForm::HexNoneWhite, kNone},
                      ColourCase{std::nullopt, HexForm::Rgba, kNone}));

// A screen converts the theme table's "#" values with its own form; every form
// reads them alike, so a theme colour does not depend on the form.
INSTANTIATE_TEST_SUITE_P(ThemeValuesInEveryForm, ColourStrings,
                         ::testing::Values(ColourCase{"#8B2A25", HexForm::Full, hex(0x8b2a25)},
                                           ColourCase{"#8B2A25", HexForm::Hex, hex(0x8b2a25)},
                                           ColourCase{"#8B2A25", HexForm::HexNoneWhite, hex(0x8b2a25)},
                                           ColourCase{"#c80a07", HexForm::Full, hex(0xc80a07)},
                                           ColourCase{"#c80a07", HexForm::Hex, hex(0xc80a07)},
                                           ColourCase{"#c80a07", HexForm::HexNoneWhite, hex(0xc80a07)}));

// Besides the component values, a parsed hex colour reports four components and alpha exactly 1. A
// hex string therefore never carries transparency.
TEST(ColourStrings, AreOpaqueRgbColours) {
    auto c = colorWithHexString("#123456", HexForm::Full);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->componentCount, 4);
    EXPECT_EQ(c->alpha, 1.0);
}

// name is optional so that a missing name can be tested apart from an empty one. table chooses
// which spelling of the theme names is looked up.
struct ThemeCase {
    std::optional<std::string> name;
    ThemeTable table;
    std::optional<Rgba> expected;
};

// ThemeTable has no name function here, so the table is printed as its integer value.
void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << (c.name ? *c.name : std::string("<absent>")) << " in table " << static_cast<int>(c.table);
}

class ThemeColours : public ::testing::TestWithParam<ThemeCase> {};

// Lookups are exact. LowerCase answers only lower-case names and Capitalised only capitalised
// ones. CapitalisedWithLowerTransparent takes capitalised colour names together with a lower-case
// "transparent". Any other spelling, an unknown name, an empty name or an absent name gives no
// colour.
TEST_P(ThemeColours, AreLookedUpByExactName) {
    const auto& c = GetParam();
    EXPECT_TRUE(colourIs(getThemeColor(c.name, c.table), c.expected));
}

// Red is the one colour whose value depends on the table: 0x8b2a25 here, 0xc80a07 in the
// capitalised tables. Yellow, black, orange, green and blue have the same values in every table.
INSTANTIATE_TEST_SUITE_P(LowerCaseTable, ThemeColours,
                         ::testing::Values(ThemeCase{"yellow", ThemeTable::LowerCase, hex(0xf5a807)},
                                           ThemeCase{"black", ThemeTable::LowerCase, hex(0x484848)},
                                           ThemeCase{"red", ThemeTable::LowerCase, hex(0x8b2a25)},
                                           ThemeCase{"orange", ThemeTable::LowerCase, hex(0xee5416)},
                                           ThemeCase{"green", ThemeTable::LowerCase, hex(0x6c9c22)},
                                           ThemeCase{"blue", ThemeTable::LowerCase, hex(0x2a81a2)},
                                           ThemeCase{"transparent", ThemeTable::LowerCase, kClear},
                                           ThemeCase{"Red", ThemeTable::LowerCase, kNone},
                                           ThemeCase{"Yellow", ThemeTable::LowerCase, kNone},
                                           ThemeCase{"Transparent", ThemeTable::LowerCase, kNone},
                                           ThemeCase{"purple", ThemeTable::LowerCase, kNone},
                                           ThemeCase{"", ThemeTable::LowerCase, kNone},
                                           ThemeCase{std::nullopt, ThemeTable::LowerCase, kNone}));

// This table accepts only capitalised names. "red" and "transparent" in lower case give no colour,
// and so does an absent name.
INSTANTIATE_TEST_SUITE_P(CapitalisedTable, ThemeColours,
                         ::testing::Values(ThemeCase{"Yellow", ThemeTable::Capitalised, hex(0xf5a807)},
                                           ThemeCase{"Black", ThemeTable::Capitalised, hex(0x484848)},
                                           ThemeCase{"Red", ThemeTable::Capitalised, hex(0xc80a07)},
                                           ThemeCase{"Orange", ThemeTable::Capitalised, hex(0xee5416)},
                                           ThemeCase{"Green", ThemeTable::Capitalised, hex(0x6c9c22)},
                                           ThemeCase{"Blue", ThemeTable::Capitalised, hex(0x2a81a2)},
                                           ThemeCase{"Transparent", ThemeTable::Capitalised, kClear},
                                           ThemeCase{"red", ThemeTable::Capitalised, kNone},
                                           ThemeCase{"transparent", ThemeTable::Capitalised, kNone},
                                           ThemeCase{std::nullopt, ThemeTable::Capitalised, kNone}));

// This table is the reverse of Capitalised for transparency: lower-case "transparent" gives the
// clear colour and "Transparent" gives nothing. Colour names still need a capital letter.
INSTANTIATE_TEST_SUITE_P(
    CapitalisedWithLowerTransparentTable, ThemeColours,
    ::testing::Values(ThemeCase{"Yellow", ThemeTable::CapitalisedWithLowerTransparent, hex(0xf5a807)},
                      ThemeCase{"Red", ThemeTable::CapitalisedWithLowerTransparent, hex(0xc80a07)},
                      ThemeCase{"Blue", ThemeTable::CapitalisedWithLowerTransparent, hex(0x2a81a2)},
                      ThemeCase{"transparent", ThemeTable::CapitalisedWithLowerTransparent, kClear},
                      ThemeCase{"Transparent", ThemeTable::CapitalisedWithLowerTransparent, kNone},
                      ThemeCase{"red", ThemeTable::CapitalisedWithLowerTransparent, kNone}));

// The transparent entry is compared with Color::clear() through Color's own equality, not through
// the component tolerance that colourIs uses.
TEST(ThemeColours, TransparentIsTheClearColourNotAHexValue) {
    auto c = getThemeColor("transparent", ThemeTable::LowerCase);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, Color::clear());
}

}  // namespace
