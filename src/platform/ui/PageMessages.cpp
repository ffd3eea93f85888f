#include "platform/ui/PageMessages.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Settings.h"

namespace platform::ui {

std::size_t pageTextLimit() {
    double bytes = std::floor(Settings::positiveNumber(kPageTextBytesKey, kDefaultPageTextBytes));
    return static_cast<std::size_t>(std::clamp(bytes, 1.0, kLongestPageTextBytes));
}

double pageMessageRate() {
    return std::min(Settings::positiveNumber(kPageMessagesPerSecondKey, kDefaultPageMessagesPerSecond),
                    kMostPageMessagesPerSecond);
}

double pageNavigationRate() {
    return std::min(Settings::positiveNumber(kPageNavigationsPerSecondKey, kDefaultPageNavigationsPerSecond),
                    kMostPageMessagesPerSecond);
}

std::size_t pageTextBudget() {
    double bytes = std::floor(Settings::positiveNumber(kPageTextBudgetBytesKey, kDefaultPageTextBudgetBytes));
    return static_cast<std::size_t>(std::clamp(bytes, 1.0, kLongestPageTextBytes));
}

bool cutPageText(std::string& text) { return cutAtCharacter(text, pageTextLimit()); }

std::string cutMark() { return " [cut at " + std::to_string(pageTextLimit()) + " bytes]"; }

std::string recordedPageText(std::string text, bool cutBefore) {
    if (cutPageText(text) || cutBefore) text += cutMark();
    return text;
}

}  // namespace platform::ui
