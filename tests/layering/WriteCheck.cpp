#include "WriteCheck.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "IncludeCheck.h"
#include "SourceText.h"
#include "WriteSymbols.h"
#include "support/TempFiles.h"

namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// ---- calls ---------------------------------------------------------------------------

// How a name is reached at its place in the code.
struct Reach {
    enum { Unqualified, Global, Qualified, Member } how = Unqualified;
    std::string qualifier;  // the namespace or class, when Qualified
    bool declared = false;  // an unqualified name that a declaration names (`bool write(int)`)
};

std::size_t skipBack(const std::string& code, std::size_t at) {
    while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
    return at;
}

// The words that call what follows them, rather than declare it.
const std::set<std::string> kCallers = {"return", "co_return", "co_await", "co_yield", "else", "do",
                                        "case",   "throw",     "not",      "and",      "or"};

Reach reachOf(const std::string& code, std::size_t at) {
    Reach r;
    std::size_t before = skipBack(code, at);
    if (before >= 1 && code[before - 1] == '.') return {Reach::Member, "", false};
    if (before >= 2 && code.compare(before - 2, 2, "->") == 0) return {Reach::Member, "", false};
    if (before >= 2 && code.compare(before - 2, 2, "::") == 0) {
        std::size_t end = skipBack(code, before - 2);
        std::size_t start = end;
        while (start > 0 && isWordChar(code[start - 1])) --start;
        if (start == end && end > 0 && code[end - 1] == '>') return {Reach::Qualified, ">", false};  // a template's
        if (start == end || kCallers.contains(code.substr(start, end - start))) return {Reach::Global, "", false};
        return {Reach::Qualified, code.substr(start, end - start), false};
    }
    if (before == 0) return r;
    const char c = code[before - 1];
    if (isWordChar(c)) {
        std::size_t start = before;
        while (start > 0 && isWordChar(code[start - 1])) --start;
        r.declared = !kCallers.contains(code.substr(start, before - start));
    } else if (c == '>' || c == '~') {
        r.declared = true;
    } else if (c == '*' || c == '&') {
        std::size_t b = before - 1;
        while (b > 0 && (code[b - 1] == '*' || code[b - 1] == '&')) --b;
        b = skipBack(code, b);
        r.declared = b > 0 && (isWordChar(code[b - 1]) || code[b - 1] == '>');
    }
    return r;
}

// The arguments of the call whose '(' is at `open`: the text of each, split at
// the commas of its own level (read in the code, taken from the literal text).
std::optional<std::vector<std::string>> argumentsAt(const Source& s, std::size_t open) {
    std::vector<std::string> out;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < s.code.size(); ++i) {
        const char c = s.code[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                std::string last = s.literal.substr(start, i - start);
                if (!out.empty() || last.find_first_not_of(" \t\n") != std::string::npos) out.push_back(last);
                return out;
            }
        } else if (c == ',' && depth == 1) {
            out.push_back(s.literal.substr(start, i - start));
            start = i + 1;
        }
    }
    return std::nullopt;
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// ---- what writes -----------------------------------------------------------------------

const char* const kStreamMode = "a C++ stream opened for writing";
const char* const kSqliteUri = "a SQLite URI, which could name another file layer than the seam's";
const char* const kCookieJar = "curl's cookie jar, a file curl writes itself";
const char* const kOnDemand = "a library's own file writer, called through its table";

// The names that write wherever they stand (a library's option).
const std::pair<std::string_view, const char*> kNames[] = {
    {"SQLITE_OPEN_URI", kSqliteUri},
    {"CURLOPT_COOKIEJAR", kCookieJar},
};

// What qualifies a stream's open mode: std::ios, std::ios_base, or a stream class (std::ifstream::out).
bool namesAStream(const std::string& qualifier) {
    return qualifier == "ios" || qualifier == "ios_base" || qualifier == "basic_ios" || qualifier.ends_with("stream");
}

// Where the '(' of a call of the word `name` at `at` is; npos when the word is no call.
std::size_t callAt(const std::string& code, std::size_t at, std::string_view name) {
    std::size_t open = at + name.size();
    while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
    return open < code.size() && code[open] == '(' ? open : std::string::npos;
}

void checkFile(const fs::path& file, const std::string& relative, std::vector<WriteAround>& out) {
    const std::string text = test::readFileOrEmpty(file);
    const Source s = readSource(text);
    std::vector<WriteAround> found;

    for (const auto& [name, kind] : kNames)
        for (std::size_t at : wordsNamed(s.code, name))
            if (reachOf(s.code, at).how != Reach::Member)
                found.push_back({relative, lineAt(text, at), std::string(name), kind});
    for (std::string_view mode : {"out", "app", "trunc"})
        for (std::size_t at : wordsNamed(s.code, mode)) {
            const Reach reach = reachOf(s.code, at);
            if (reach.how == Reach::Qualified && namesAStream(reach.qualifier))
                found.push_back({relative, lineAt(text, at), "ios::" + std::string(mode), kStreamMode});
        }
    // A library opened on demand is called through its table (`c.cairo_...(`,
    // a macro over the table), which no object imports.
    for (const auto& row : kWriteSymbols) {
        if (!row.onDemand) continue;
        for (auto name : row.names)
            for (std::size_t at : wordsNamed(s.code, name)) {
                if (callAt(s.code, at, name) == std::string::npos) continue;
                const Reach reach = reachOf(s.code, at);
                if (reach.how == Reach::Unqualified && reach.declared) continue;
                found.push_back({relative, lineAt(text, at), std::string(name), kOnDemand});
            }
    }
    std::sort(found.begin(), found.end(), [](const WriteAround& a, const WriteAround& b) {
        return std::tie(a.line, a.name) < std::tie(b.line, b.name);
    });
    out.insert(out.end(), found.begin(), found.end());
}

// ---- what a call's text proves -----------------------------------------------------------

// Whether open(2)'s `flags`, as written, only read: O_ names and 0 joined by
// '|' (a conditional's condition aside, its two outcomes both counted), with
// O_RDONLY or O_PATH and no flag that writes. A flag held in a variable, a
// number or any other operation proves nothing.
bool flagsOnlyRead(const std::string& flags) {
    // The flags without the conditions of their conditionals ("(x ? O_A : 0)" -> "(O_A | 0)").
    std::string plain;
    std::vector<std::size_t> opened = {0};
    for (char c : flags) {
        if (c == '(') {
            plain += c;
            opened.push_back(plain.size());
        } else if (c == ')') {
            plain += c;
            if (opened.size() > 1) opened.pop_back();
        } else if (c == '?') {
            plain.erase(opened.back());
        } else {
            plain += c == ':' ? '|' : c;
        }
    }
    bool reads = false;
    for (std::size_t i = 0; i < plain.size();) {
        const char c = plain[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '|' || c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (!isWordChar(c)) return false;
        std::size_t end = i;
        while (end < plain.size() && isWordChar(plain[end])) ++end;
        const std::string word = plain.substr(i, end - i);
        i = end;
        if (word == "0") continue;
        if (!word.starts_with("O_")) return false;
        for (std::string_view writes : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
            if (word == writes) return false;
        reads = reads || word == "O_RDONLY" || word == "O_PATH";
    }
    return reads;
}

// Whether `mode`, a C library's mode argument, only reads: a text starting with 'r', without '+'.
bool modeOnlyReads(const std::string& mode) {
    const std::string m = trimmed(mode);
    return m.size() >= 3 && m.front() == '"' && m.back() == '"' && m[1] == 'r' && m.find('+') == std::string::npos;
}

}  // namespace

bool readsOnlyByText(const fs::path& file, int line, const SymbolRow& row) {
    if (row.proof == TextProof::None || line <= 0) return false;
    const std::string text = test::readFileOrEmpty(file);
    const Source s = readSource(text);
    std::size_t from = 0;  // where the line starts and ends
    for (int l = 1; l < line; ++l) {
        from = text.find('\n', from);
        if (from == std::string::npos) return false;
        ++from;
    }
    const std::size_t to = std::min(text.find('\n', from), text.size());
    int proven = 0;
    for (auto name : row.names)
        for (std::size_t at : wordsNamed(s.code, name)) {
            if (at < from || at >= to) continue;
            const Reach reach = reachOf(s.code, at);
            // Another's function of the same name (a member, a namespace's), or a declaration: not the C library's.
            if (reach.how == Reach::Member || (reach.how == Reach::Qualified && reach.qualifier != "std") ||
                (reach.how == Reach::Unqualified && reach.declared))
                continue;
            const std::size_t open = callAt(s.code, at, name);
            if (open == std::string::npos) return false;  // its address, or a name in brackets
            const auto args = argumentsAt(s, open);
            const std::size_t index = row.proof == TextProof::OpenFlagsRead && name.starts_with("openat") ? 2 : 1;
            if (!args || args->size() <= index) return false;
            const auto& said = (*args)[index];
            const bool reads = row.proof == TextProof::OpenFlagsRead ? flagsOnlyRead(said) : modeOnlyReads(said);
            if (!reads) return false;
            ++proven;
        }
    return proven > 0;
}

std::vector<SymbolUse> importedWrites(const std::vector<fs::path>& objects, const fs::path& root) {
    auto uses = symbolUses(objects, kWriteSymbols, root);
    std::erase_if(uses, [&](const SymbolUse& use) {
        return !use.byName && !use.file.empty() && fs::path(use.file).is_relative() &&
               readsOnlyByText(root / use.file, use.line, *use.row);
    });
    return uses;
}

std::vector<WriteAround> writesAroundTheSeam(const fs::path& root) {
    std::vector<WriteAround> out;
    for (const auto& file : sourcesBelow(root)) checkFile(file, file.lexically_relative(root).generic_string(), out);
    return out;
}

std::string describe(const WriteAround& w) {
    return w.file + ":" + std::to_string(w.line) + ": " + w.name + " (" + w.kind +
           ") writes around platform/core/FileWrites";
}

}  // namespace tovimar::layering
