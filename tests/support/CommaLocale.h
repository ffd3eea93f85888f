#pragma once
// A locale that writes 2.5 as "2,5" (German, "de_DE.UTF-8"), made with
// localedef into a private folder once per test program, so that a test runs
// under it whatever locales the machine has (none, on a fresh one).

#include <string>
#include <utility>
#include <vector>

#include <locale.h>

namespace tovimar::test {

// The locale's name.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// The environment that starts a program under the locale as a user's session
// would (LANG names it; LOCPATH names the private folder; every LC_* variable
// of the test's own environment is emptied, so none of them wins over LANG).
// Fails the calling test when the locale cannot be made.
std::vector<std::pair<std::string, std::string>> commaLocaleEnvironment();

// The locale for numbers, for this thread's use (uselocale); none (0), and the
// calling test failed, when it cannot be made.
locale_t commaNumericLocale();

// Runs `work` on this thread with the comma locale's numbers, the old ones
// after it.
template <class Work>
void withCommaNumbers(Work work) {
    locale_t comma = commaNumericLocale();
    if (!comma) return;
    locale_t before = ::uselocale(comma);
    work();
    ::uselocale(before);
}

}  // namespace tovimar::test
