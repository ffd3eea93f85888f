#include "platform/text/Json.h"

namespace platform {

namespace {

// Whether the arrays and objects of `text` nest deeper than `most`: the
// brackets outside its strings counted as they open and close. For valid JSON
// that is its nesting; a text that is not JSON is refused either way.
bool nestsDeeperThan(std::string_view text, std::size_t most) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character, a quote among them
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > most) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

JsonRead readJson(std::string_view text) {
    JsonRead read;
    // Counted before the parse: nlohmann's parser keeps its own stack, but the
    // value it builds is copied and written out by recursion.
    if (nestsDeeperThan(text, kJsonMaxDepth)) {
        read.fault = "nests arrays and objects deeper than " + std::to_string(kJsonMaxDepth) + " levels";
        return read;
    }
    try {
        read.value = Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the part after the bracket.
        const std::string what = e.what();
        const auto close = what.find("] ");
        read.fault = "is not JSON (" + (close == std::string::npos ? what : what.substr(close + 2)) + ")";
    }
    return read;
}

}  // namespace platform
