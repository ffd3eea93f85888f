/*
 * Reads each page limit from the app's settings at every call, so a changed setting counts from
 * the next message, and cuts page texts and marks them as cut.
 */
#include "platform/ui/PageMessages.h"

#include "platform/core/Settings.h"

namespace platform::ui {

std::size_t pageTextLimit() { return static_cast<std::size_t>(Settings::number(kPageTextBytesKey)); }

double pageMessageRate() { return Settings::number(kPageMessagesPerSecondKey); }

double pageNavigationRate() { return Settings::number(kPageNavigationsPerSecondKey); }

std::size_t pageProcessMemory() { return static_cast<std::size_t>(Settings::number(kPageProcessMemoryBytesKey)); }

std::size_t pageTextBudget() { return static_cast<std::size_t>(Settings::number(kPageTextBudgetBytesKey)); }

bool cutPageText(std::string& text) { return cutAtCharacter(text, pageTextLimit()); }

std::string cutMark() { return " [cut at " + std::to_string(pageTextLimit()) + " bytes]"; }

std::string recordedPageText(std::string text, bool cutBefore) {
    // cutPageText runs even when cutBefore is set, so a text the page already cut is still held to
    // this limit.
    if (cutPageText(text) || cutBefore) text += cutMark();
    return text;
}

}  // namespace platform::ui
