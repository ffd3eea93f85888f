#include "BlockingCheck.h"

#include <algorithm>
#include <cctype>

#include "IncludeCheck.h"
#include "SourceText.h"
#include "support/TempFiles.h"

namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// The blocking calls that `code` (a Source's: comments and texts blanked)
// makes, with the lines they are on: the client's blocking calls however they are qualified
// (platform::HttpClient::send, HttpClient::send, &HttpClient::send), and
// libcurl's performers however they are reached. One pass over the names of
// the code: a pattern matcher over every source takes many times as long.
void addBlockingCalls(const std::string& code, const std::string& file, std::vector<BlockingCall>& out) {
    auto skipBlanks = [&](std::size_t i) {
        while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
        return i;
    };
    auto nameAt = [&](std::size_t i) {
        std::size_t end = i;
        while (end < code.size() && isWordChar(code[end])) ++end;
        return code.substr(i, end - i);
    };
    for (std::size_t i = 0; i < code.size();) {
        if (!isWordChar(code[i])) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        const std::string name = nameAt(i);
        i += name.size();
        if (name == "curl_easy_perform" || name == "curl_multi_perform") {
            out.push_back({file, lineAt(code, at), name});
        } else if (name == "HttpClient") {
            const std::size_t colons = skipBlanks(i);
            if (code.compare(colons, 2, "::") != 0) continue;
            const std::size_t member = skipBlanks(colons + 2);
            const std::string called = nameAt(member);
            if (called == "send" || called == "waitForAll")
                out.push_back({file, lineAt(code, at), "platform::HttpClient::" + called});
            i = member;  // on to the member's name, read again as a name of its own
        }
    }
}

}  // namespace

std::vector<BlockingCall> blockingCallsBelow(const fs::path& root) {
    std::vector<BlockingCall> out;
    for (const auto& file : sourcesBelow(root))
        addBlockingCalls(readSource(test::readFileOrEmpty(file)).code, file.lexically_relative(root).generic_string(),
                         out);
    std::stable_sort(out.begin(), out.end(), [](const BlockingCall& a, const BlockingCall& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return out;
}

std::string describe(const BlockingCall& call) {
    return call.file + ":" + std::to_string(call.line) + ": " + call.name + " waits for an exchange";
}

}  // namespace tovimar::layering
