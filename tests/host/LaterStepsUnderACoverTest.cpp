// Every step a screen takes later on its own (after a timer, a network or
// device answer, another screen's callback) that presents or closes a screen,
// fired while something the user did not ask for is over it: a notice's detail
// screen, a push alert, and, where the user can open one there, a share sheet.
// The cover stays until the user closes it; then the step happens, on the
// step's own screen; and the screen the user ends on has a control that leads
// on. Nothing is refused on the way.
//
// The rows (LaterStepRows.h) are scenario lines run in this process against
// the real app, as a user's scenario would run them.
//
// Elsewhere: the ad banner's browser after its click check (tests/ads, in the
// ad world its banner needs). Not here, since no user can fire them under a
// cover: the picture plugin's camera (on the turn after the user's choice), a
// notice detail screen's own late close (its screen has closed by then), and
// the steps no command reaches (the reader's close of a book read without its
// contents, the card payment page's end).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LaterStepRows.h"

namespace tovimar::test {
namespace {

enum class CoverKind { Notice, Alert, ShareSheet };

struct Param {
    const LaterStep* row;
    CoverKind cover;
};

void PrintTo(const Param& p, std::ostream* out) { *out << p.row->name; }

// How a cover comes, and how the user closes it.
struct Cover {
    std::function<void(StepCase&)> show, close;
};

Cover coverOf(const LaterStep& row, CoverKind kind) {
    auto lines = [](const std::vector<std::string>& list) {
        return [&list](StepCase& c) {
            for (const auto& line : list) c.run(line);
        };
    };
    switch (kind) {
        case CoverKind::Notice: return {[](StepCase& c) { showNotice(c); }, [](StepCase& c) { closeNotice(c); }};
        case CoverKind::Alert: return {showAlert, [](StepCase& c) { closePushAlert(c); }};
        case CoverKind::ShareSheet: break;
    }
    return {lines(row.share), lines(row.unshare)};
}

void checkStep(const LaterStep& row, CoverKind kind) {
    StepCase c;
    openRow(row, c);
    if (::testing::Test::HasFatalFailure()) return;

    // The cover comes.
    const Cover cover = coverOf(row, kind);
    cover.show(c);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string covering = c.front();
    c.app.clearEvents();

    // The step comes due under it: nothing happens yet, and the cover stays.
    fireRow(row, c);
    c.app.runUntilIdle();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.front(), covering) << "the cover is still in front";
    if (kind == CoverKind::Alert) {
        ASSERT_TRUE(c.app.topAlert());
        EXPECT_EQ(c.app.topAlert()->message, kPushText) << "the alert is still up";
    }
    EXPECT_TRUE(screenNamed(c, row.screen)) << row.screen << " waits under the cover";

    // The user closes the cover: the step happens, on its own screen.
    cover.close(c);
    c.app.runUntilIdle();
    for (const auto& line : row.then) c.run(line);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.front(), row.front);
    const std::string shown = c.screen();
    EXPECT_TRUE(hasControl(shown)) << "the screen in front has a control that leads on:\n" << shown;
    for (const auto& text : row.shows) EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    EXPECT_EQ(c.app.events("refused"), std::vector<std::string>{}) << "nothing was refused";
    if (row.keeps) row.keeps(c);
}

std::vector<Param> params() {
    std::vector<Param> out;
    for (const auto& row : laterStepRows()) {
        out.push_back({&row, CoverKind::Notice});
        if (row.underAlert) out.push_back({&row, CoverKind::Alert});
        if (!row.share.empty()) out.push_back({&row, CoverKind::ShareSheet});
    }
    return out;
}

std::string paramName(const ::testing::TestParamInfo<Param>& info) {
    static const char* const covers[] = {"UnderANotice", "UnderAPushAlert", "UnderItsShareSheet"};
    return std::string(info.param.row->name) + "_" + covers[static_cast<int>(info.param.cover)];
}

class LaterStepUnderACover : public ::testing::TestWithParam<Param> {};

TEST_P(LaterStepUnderACover, WaitsForTheUserToCloseTheCoverThenActsOnItsOwnScreen) {
    checkStep(*GetParam().row, GetParam().cover);
}

INSTANTIATE_TEST_SUITE_P(EveryLaterStep, LaterStepUnderACover, ::testing::ValuesIn(params()), paramName);

}  // namespace
}  // namespace tovimar::test
