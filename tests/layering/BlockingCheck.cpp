#include "BlockingCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "IncludeCheck.h"

namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// The text with its comments and the contents of its texts and characters
// turned into blanks, line breaks kept: what is left is code, at the offsets
// (and on the lines) of the file.
std::string codeOf(std::string text) {
    enum class In { Code, LineComment, BlockComment, Text, Character, RawText } in = In::Code;
    std::string rawEnd;  // the end of the raw text under way: ")delimiter\""
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (in) {
            case In::Code:
                if (c == '/' && next == '/') {
                    in = In::LineComment;
                    c = ' ';
                } else if (c == '/' && next == '*') {
                    in = In::BlockComment;
                    c = ' ';
                    text[++i] = ' ';
                } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
                    const std::size_t open = text.find('(', i);
                    if (open == std::string::npos) return text;
                    rawEnd = ")" + text.substr(i + 1, open - i - 1) + "\"";
                    in = In::RawText;
                    i = open;
                } else if (c == '"') {
                    in = In::Text;
                } else if (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
                    in = In::Character;  // not a digit separator (1'000)
                }
                break;
            case In::LineComment:
                if (c == '\n')
                    in = In::Code;
                else
                    c = ' ';
                break;
            case In::BlockComment:
                if (c == '*' && next == '/') {
                    in = In::Code;
                    text[i + 1] = ' ';
                    ++i;
                }
                if (c != '\n') c = ' ';
                break;
            case In::Text:
            case In::Character: {
                const char end = in == In::Text ? '"' : '\'';
                if (c == '\\' && next != '\n') {
                    c = ' ';
                    text[++i] = ' ';
                } else if (c == end || c == '\n') {
                    in = In::Code;
                } else {
                    c = ' ';
                }
                break;
            }
            case In::RawText:
                if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
                    i += rawEnd.size() - 1;
                    in = In::Code;
                } else if (c != '\n') {
                    c = ' ';
                }
                break;
        }
    }
    return text;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The blocking calls that `code` (comments and texts blanked) makes, with the
// lines they are on: the client's blocking calls however they are qualified
// (platform::HttpClient::send, HttpClient::send, &HttpClient::send), and
// libcurl's performers however they are reached. One pass over the names of
// the code: a pattern matcher over every source takes many times as long.
void addBlockingCalls(const std::string& code, const std::string& file, std::vector<BlockingCall>& out) {
    int line = 1;
    auto skipBlanks = [&](std::size_t i) {
        while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
        return i;
    };
    auto nameAt = [&](std::size_t i) {
        std::size_t end = i;
        while (end < code.size() && isNamePart(code[end])) ++end;
        return code.substr(i, end - i);
    };
    for (std::size_t i = 0; i < code.size();) {
        if (!isNamePart(code[i])) {
            line += code[i] == '\n';
            ++i;
            continue;
        }
        const std::string name = nameAt(i);
        i += name.size();
        if (name == "curl_easy_perform" || name == "curl_multi_perform") {
            out.push_back({file, line, name});
        } else if (name == "HttpClient") {
            const std::size_t colons = skipBlanks(i);
            if (code.compare(colons, 2, "::") != 0) continue;
            const std::size_t member = skipBlanks(colons + 2);
            const std::string called = nameAt(member);
            if (called == "send" || called == "waitForAll") out.push_back({file, line, "platform::HttpClient::" + called});
            // On to the member's name, read again as a name of its own.
            line += static_cast<int>(std::count(code.begin() + static_cast<long>(i), code.begin() + static_cast<long>(member), '\n'));
            i = member;
        }
    }
}

}  // namespace

std::vector<BlockingCall> blockingCallsBelow(const fs::path& root) {
    std::vector<BlockingCall> out;
    for (const auto& file : sourcesBelow(root))
        addBlockingCalls(codeOf(readText(file)), file.lexically_relative(root).generic_string(), out);
    std::stable_sort(out.begin(), out.end(), [](const BlockingCall& a, const BlockingCall& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return out;
}

std::string describe(const BlockingCall& call) {
    return call.file + ":" + std::to_string(call.line) + ": " + call.name + " waits for an exchange";
}

}  // namespace tovimar::layering
