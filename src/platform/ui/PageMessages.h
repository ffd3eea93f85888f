#pragma once
// What a page's script sends the app (its console lines, errors and alerts,
// its bridge messages, the arguments of its calls to script objects) is
// bounded before the app keeps any of it, so that no page makes the app hold
// more than a small fixed amount or keeps its run loop: each text is cut at
// pageTextLimit() bytes, and the live engine lets a page send at most
// pageMessageRate() messages a second, dropping the rest and saying how many
// (its page script and its module keep both bounds on their side, so that a
// flood never reaches the app). What the app keeps of its pages' texts (their
// console lines, errors and alerts), over all its web views together, those
// gone included, is held to pageTextBudget() bytes for the app's own pages
// (files of the app's) and as much again for every other page: the live
// engine's module drops the rest, and each view says how many once a second,
// so that neither a page that logs for as long as it likes nor one shown in a
// new view each time (an ad's) holds more of the app, and no outside page
// spends what the app's own pages keep.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/NumberSettings.h"

namespace platform::ui {

inline constexpr const char* kPageTextBytesKey = "web.pageTextBytes";
inline constexpr const char* kPageMessagesPerSecondKey = "web.pageMessagesPerSecond";
inline constexpr const char* kPageTextBudgetBytesKey = "web.pageTextBudgetBytes";
// The navigations a page (or a frame in it) may start in a second that the
// app is asked about, and the moves within the page it hears of, over time: a
// live engine lets a page spend ten seconds' worth at once (a page that loads
// with many frames), which comes back at that rate; it refuses the rest
// unasked, shows only where the page moved last, and says how many once a second.
inline constexpr const char* kPageNavigationsPerSecondKey = "web.pageNavigationsPerSecond";
// The memory a live engine's page process may take: the engine ends one that
// goes past it (after freeing what it can), and the view loads its page
// again, as after a hang.
inline constexpr const char* kPageProcessMemoryBytesKey = "web.pageProcessMemoryBytes";
// The standards, which the engine's module holds until the app sets its own.
inline constexpr double kDefaultPageTextBytes = standardSetting(kPageTextBytesKey);
inline constexpr double kDefaultPageMessagesPerSecond = standardSetting(kPageMessagesPerSecondKey);
inline constexpr double kDefaultPageTextBudgetBytes = standardSetting(kPageTextBudgetBytesKey);
inline constexpr double kDefaultPageNavigationsPerSecond = standardSetting(kPageNavigationsPerSecondKey);

// The settings of the running app (the standards when none runs), within
// their ranges: far past any use, and small enough that the engine's sums
// over them cannot overflow.
std::size_t pageTextLimit();
double pageMessageRate();
std::size_t pageTextBudget();
double pageNavigationRate();
std::size_t pageProcessMemory();

// Whether a message of a page (its JSON text) carries a text the app keeps:
// a console line, an error or an alert. The page script writes the kind
// first; the engine's module counts such messages against the app's budget
// by that start alone, and the app takes no message of these kinds that
// starts otherwise. (Inline: the module links nothing of the program's.)
inline bool isKeptPageText(std::string_view json) {
    for (std::string_view kind : {R"({"kind":"console",)", R"({"kind":"error",)", R"({"kind":"dialog",)"})
        if (json.starts_with(kind)) return true;
    return false;
}

// Cuts UTF-8 `text` at `limit` bytes, back to the start of the character the
// limit falls in; whether it was cut. (Inline: the live engine's module, which
// links nothing of the program's, cuts the same way.)
inline bool cutAtCharacter(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return false;
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    text.resize(limit);
    return true;
}
// Cuts `text` at pageTextLimit() bytes, at the start of a character; whether
// it was cut.
bool cutPageText(std::string& text);
// What the record adds to a text that was cut: " [cut at N bytes]".
std::string cutMark();
// `text` as the record keeps it: cut, and marked when it was cut here or
// `cutBefore` (the page's side cut it already).
std::string recordedPageText(std::string text, bool cutBefore = false);

}  // namespace platform::ui
