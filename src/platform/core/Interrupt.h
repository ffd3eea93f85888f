#pragma once
// Clean-up for a program that the user interrupts (Ctrl-C, Ctrl-\), whose terminal
// hangs up, or that is asked to terminate: what would otherwise be left behind
// (a private folder in the temporary folder) is removed before the program
// ends as the signal ends it.

#include <functional>

namespace platform {

// From now on, SIGINT, SIGHUP, SIGTERM and SIGQUIT (Ctrl-\) run `cleanup` on a
// thread of the program's own (never inside the signal handler, so it may do
// any work), then end the program as the signal does by default (SIGQUIT as a
// core dump, where the system keeps one). A later call replaces the clean-up.
void cleanUpOnInterrupt(std::function<void()> cleanup);

// When one of those signals has come: waits for its clean-up, then ends the
// program as the signal ends it. Returns at once when none came. For a failure
// that the ending itself causes (a helper process that the same Ctrl-C ended,
// a folder the clean-up removed), which would otherwise end the program first,
// as a crash, and before the clean-up is done.
void endIfInterrupted();

// For what ends the program from outside without a signal of its own to the
// program (the display going away): runs the clean-up now, once (a clean-up a
// signal started is waited for), then ends the program as that signal ends it
// when one came, else with `code`. `why` goes to standard error when no signal
// came.
[[noreturn]] void cleanUpAndEnd(int code, const char* why);

}  // namespace platform
