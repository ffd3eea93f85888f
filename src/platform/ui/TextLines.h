#pragma once
// How a text is laid out in lines of a width, as the platform draws texts: its
// own line breaks kept, each line broken at blanks where it runs over, a word
// wider than the width broken between its characters; a text held to one line
// shows its line breaks as blanks. A line that does not fit (one line held to
// the width, or the last of a limited number with text left over) is cut at its
// end and ends in an ellipsis (U+2026), never cut at its start. Texts are
// UTF-8; cuts fall between characters.

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

// The width a piece of text takes on one line.
using TextMeasure = std::function<double(const std::string&)>;

// The lines of `text` drawn `width` wide in at most `lines` lines (0: as many
// as it takes). `width` must be above 0.
std::vector<std::string> layOutLines(const std::string& text, double width, int lines, const TextMeasure& measure);

}  // namespace platform::ui
