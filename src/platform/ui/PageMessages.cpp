#include "platform/ui/PageMessages.h"

#include <cmath>

#include "platform/core/Settings.h"

namespace platform::ui {

std::size_t pageTextLimit() {
    double bytes = std::floor(Settings::positiveNumber(kPageTextBytesKey, kDefaultPageTextBytes));
    return bytes >= 1 ? static_cast<std::size_t>(bytes) : 1;
}

double pageMessageRate() { return Settings::positiveNumber(kPageMessagesPerSecondKey, kDefaultPageMessagesPerSecond); }

bool cutPageText(std::string& text) {
    std::size_t limit = pageTextLimit();
    if (text.size() <= limit) return false;
    // Back to the start of the character the limit falls in.
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    text.resize(limit);
    return true;
}

std::string cutMark() { return " [cut at " + std::to_string(pageTextLimit()) + " bytes]"; }

std::string recordedPageText(std::string text, bool cutBefore) {
    if (cutPageText(text) || cutBefore) text += cutMark();
    return text;
}

}  // namespace platform::ui
