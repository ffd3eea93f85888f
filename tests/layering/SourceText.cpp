/*
 * Scans a source text once, left to right, and blanks what is not code: comments, the contents of
 * texts and characters, and include lines. It fills two copies of the text at the same offsets, so
 * an offset found in one holds in the other and in the file itself. wordsNamed then finds whole
 * names in the blanked code, and lineAt turns each offset into a line number.
 */
#include "SourceText.h"

#include <algorithm>
#include <cctype>

namespace tovimar::layering {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

namespace {

// Whether the quote at `at` separates digits (1'000) rather than opening a character.
bool isDigitSeparator(const std::string& text, std::size_t at) {
    // Walks back over word characters and quotes. In 1'000 the run starts at '1', a digit, so the
    // quote is a separator. A character 'a' after a space has no run before it (start == at), so
    // it opens a character.
    std::size_t start = at;
    while (start > 0 && (isWordChar(text[start - 1]) || text[start - 1] == '\'')) --start;
    return start < at && std::isdigit(static_cast<unsigned char>(text[start]));
}

}  // namespace

Source readSource(const std::string& text) {
    Source s{text, text};
    // Line breaks are never blanked, so lineAt gives the same line for an offset in either copy as
    // in the original text.
    auto blank = [&](std::size_t from, std::size_t to, bool inLiteralToo) {
        for (std::size_t i = from; i < to && i < text.size(); ++i) {
            if (text[i] == '\n') continue;
            s.code[i] = ' ';
            if (inLiteralToo) s.literal[i] = ' ';
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const std::size_t end = text.find('\n', i);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            blank(i, stop, true);
            i = stop;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank(i, stop, true);
            i = stop;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R' && (i < 2 || !isWordChar(text[i - 2]) ||
                                                                 text.compare(i - 3, 2, "u8") == 0 ||
                                                                 std::string_view("LuU").find(text[i - 2]) !=
                                                                     std::string_view::npos)) {
            // A raw text: R"delimiter( ... )delimiter".
            const std::size_t open = text.find('(', i);
            // A raw text with no '(' after its quote ends the scan, and the rest of the text stays
            // as it was.
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const std::size_t end = text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            // In the code copy the two quotes stay and the rest is blanked. For R"x(ab)x" that is
            // x(ab)x, delimiter and parentheses included. The literal copy keeps it all.
            blank(i + 1, stop - 1, false);
            i = stop;
        } else if (c == '"' || (c == '\'' && !isDigitSeparator(text, i))) {
            // A backslash skips the character after it, so \" does not end the text. A line break
            // ends an unclosed one.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            blank(i + 1, j, false);
            i = j + 1;
        } else if (c == '#' && (i == 0 || text[i - 1] == '\n' || text.find_last_not_of(" \t", i - 1) == text.rfind('\n', i - 1))) {
            // A directive: an include line names a header, which the code does not use.
            std::size_t j = i + 1;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            const std::size_t end = text.find('\n', i);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            // Only an include line is blanked, and only in the code copy. Any other directive
            // resumes at the next character and is read as code.
            if (text.compare(j, 7, "include") == 0) blank(i, stop, false);
            i = text.compare(j, 7, "include") == 0 ? stop : i + 1;
        } else {
            ++i;
        }
    }
    return s;
}

std::vector<std::size_t> wordsNamed(const std::string& code, std::string_view name) {
    std::vector<std::size_t> out;
    // The search resumes one character past each hit, so overlapping places are each tested. A hit
    // with a word character on either side is skipped.
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
        if (at > 0 && isWordChar(code[at - 1])) continue;
        const std::size_t end = at + name.size();
        if (end < code.size() && isWordChar(code[end])) continue;
        out.push_back(at);
    }
    return out;
}

int lineAt(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace tovimar::layering
