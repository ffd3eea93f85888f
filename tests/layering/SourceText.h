#pragma once
// A C or C++ source file's text read as code, at the offsets (and on the
// lines) of the file: what the write check and the check on waits for an
// exchange read, so that neither takes a comment or a text for a call.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::layering {

// A file's text twice, at the same offsets: without its comments and with its
// texts' contents blanked (what is code), and without its comments only (what
// a call's arguments say). Blanked characters become spaces; line breaks stay.
// A text's quotes stay in the code; an include line is blanked whole there
// (it names a header, which the code does not use).
struct Source {
    std::string code;
    std::string literal;
};

// Reads `text` as above: comments (// and /* */), texts and characters
// ("...", '...', with their escapes), raw texts (R"delimiter(...)delimiter",
// with their prefixes L, u, U, u8, and not a word's last R before a text), and
// a quote between digits (1'000) as no character.
Source readSource(const std::string& text);

// A letter, a digit or '_': a character of a name.
bool isWordChar(char c);

// Every word of the code that is `name` as a whole, not part of a longer one.
std::vector<std::size_t> wordsNamed(const std::string& code, std::string_view name);

// The 1-based line of the offset `at` of `text`.
int lineAt(const std::string& text, std::size_t at);

}  // namespace tovimar::layering
