// A page's number text read as a whole number: fence positions, notify hours,
// page numbers and sizes the page answers all go through it.

#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "common/IntegerValue.h"

namespace tovimar::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct NumberCase {
    std::string_view text;
    std::int64_t value;
};

class IntegerValues : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IntegerValues, AreTheLeadingWholeNumberOfTheText) {
    EXPECT_EQ(integerValue(GetParam().text), GetParam().value) << "\"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegerValues,
    ::testing::Values(
        // Fence positions and notify hours as pages write them.
        NumberCase{"2", 2}, NumberCase{" -3x", -3}, NumberCase{"abc", 0}, NumberCase{"", 0},
        // Blanks of every kind before the sign, none after it; digits up to the first other character.
        NumberCase{"\t\n +12", 12}, NumberCase{"- 4", 0}, NumberCase{"+", 0}, NumberCase{"7.9", 7},
        NumberCase{"0012", 12}, NumberCase{"12 34", 12},
        // Saturates at the ends of the 64-bit range, never wraps.
        NumberCase{"9223372036854775807", kMax}, NumberCase{"9223372036854775808", kMax},
        NumberCase{"-9223372036854775808", kMin}, NumberCase{"-9223372036854775809", kMin},
        NumberCase{"99999999999999999999999", kMax}, NumberCase{"-99999999999999999999999", kMin}));

}  // namespace
}  // namespace tovimar::test
