#include "platform/ui/TextLines.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Where the UTF-8 character after the one that starts at `at` starts.
std::size_t nextCharacter(const std::string& text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// The longest start of `text`, cut between characters, for which `fits`
// holds: at least its first character when `atLeastOne`, else possibly none.
std::string longestStart(const std::string& text, const std::function<bool(const std::string&)>& fits,
                         bool atLeastOne) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size(); at = nextCharacter(text, at)) ends.push_back(nextCharacter(text, at));
    // Binary search: the starts that fit come before those that do not.
    std::size_t low = 0, high = ends.size();
    while (low < high) {
        std::size_t mid = (low + high + 1) / 2;
        if (fits(text.substr(0, ends[mid - 1])))
            low = mid;
        else
            high = mid - 1;
    }
    if (low == 0) return atLeastOne && !ends.empty() ? text.substr(0, ends[0]) : std::string();
    return text.substr(0, ends[low - 1]);
}

// `line` as it shows in `width`: whole when it fits, else cut at its end with
// an ellipsis (blanks before the ellipsis dropped).
std::string endWithEllipsis(const std::string& line, double width, const TextMeasure& measure, bool cut) {
    static const std::string kEllipsis = "\xE2\x80\xA6";  // U+2026
    if (!cut && measure(line) <= width) return line;
    std::string kept = longestStart(
        line, [&](const std::string& start) { return measure(start + kEllipsis) <= width; }, false);
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    return kept + kEllipsis;
}

// The lines of `text` within `width`: its own line breaks kept, each line
// broken at blanks where it runs over; a word wider than the width is broken
// between its characters.
std::vector<std::string> wrapLines(const std::string& text, double width, const TextMeasure& measure) {
    std::vector<std::string> lines;
    const std::function<bool(const std::string&)> fits = [&](const std::string& s) { return measure(s) <= width; };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t at = 0;
        while (at <= paragraph.size()) {
            std::size_t blank = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && !fits(longer)) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            while (!fits(line)) {
                std::string piece = longestStart(line, fits, true);
                lines.push_back(piece);
                line.erase(0, piece.size());
            }
            if (blank == std::string::npos) break;
            at = blank + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> layOutLines(const std::string& text, double width, int lines, const TextMeasure& measure) {
    if (lines == 1) {
        std::string one = text;
        std::replace(one.begin(), one.end(), '\n', ' ');
        return {endWithEllipsis(one, width, measure, false)};
    }
    std::vector<std::string> shown = wrapLines(text, width, measure);
    if (lines > 0 && shown.size() > static_cast<std::size_t>(lines)) {
        // The last line shown ends in an ellipsis: there is more.
        shown.resize(static_cast<std::size_t>(lines));
        shown.back() = endWithEllipsis(shown.back(), width, measure, true);
    }
    return shown;
}

}  // namespace platform::ui
