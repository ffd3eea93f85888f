#pragma once
// The display the live web engine draws on. A test program that runs the
// engine registers it once: when the session has no display (DISPLAY unset),
// it starts one Xvfb for the whole program, points DISPLAY at it for the
// program and the hosts it starts, and stops it when the program ends. Xvfb
// also ends if the program dies, so nothing is left running.

#include <string>

namespace tovimar::test {

// Whether a display is there (the session's or the one started); when not,
// why, for the tests to say.
bool haveDisplay(std::string* why = nullptr);

// Seconds a live test's wait for the engine (a page loaded, the engine
// settled) may take: what must answer gets room on a machine loaded several
// times over (a page of the bundle took more than 20 s there), and a hang
// still ends in minutes.
constexpr double kLiveWaitSeconds = 120;

}  // namespace tovimar::test
