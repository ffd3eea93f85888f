#include "WriteCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "IncludeCheck.h"

namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// ---- the source as code -------------------------------------------------------------

// A file's text twice, at the same offsets: without its comments and with its
// texts' contents blanked (what is code), and without its comments only (what
// a call's arguments say).
struct Source {
    std::string code;
    std::string literal;
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the quote at `at` separates digits (1'000) rather than opening a character.
bool isDigitSeparator(const std::string& text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && (isWordChar(text[start - 1]) || text[start - 1] == '\'')) --start;
    return start < at && std::isdigit(static_cast<unsigned char>(text[start]));
}

Source readSource(const std::string& text) {
    Source s{text, text};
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
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const std::size_t end = text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            blank(i + 1, stop - 1, false);
            i = stop;
        } else if (c == '"' || (c == '\'' && !isDigitSeparator(text, i))) {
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
            if (text.compare(j, 7, "include") == 0) blank(i, stop, false);
            i = text.compare(j, 7, "include") == 0 ? stop : i + 1;
        } else {
            ++i;
        }
    }
    return s;
}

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
        if (start == end) return {Reach::Global, "", false};
        return {Reach::Qualified, code.substr(start, end - start), false};
    }
    if (before == 0) return r;
    const char c = code[before - 1];
    if (isWordChar(c)) {
        std::size_t start = before;
        while (start > 0 && isWordChar(code[start - 1])) --start;
        static const std::set<std::string> kCallers = {"return", "co_return", "co_await", "co_yield", "else", "do",
                                                       "case",   "throw",     "not",      "and",      "or"};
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

const char* const kStream = "a file written with a C++ stream";
const char* const kStreamMode = "a C++ stream opened for writing";
const char* const kCFile = "a file opened for writing with the C library";
const char* const kTemporary = "a temporary made outside the seam";
const char* const kEntry = "a file or folder made, renamed or removed";
const char* const kOpen = "a file opened for writing";
const char* const kWrite = "a write past the seam";
const char* const kCut = "a file cut or grown";
const char* const kFilesystem = "a file or folder changed with std::filesystem";
const char* const kSqlite = "a SQLite store opened without the seam's VFS (platform::sqliteVfsName())";
const char* const kVfs = "a SQLite VFS of its own";
const char* const kLibrary = "a library's own file writer";
const char* const kHeader = "the header of a library's own file writer";

// Who may reach a call: the C library's and the system's functions unqualified
// (with their own number of arguments), globally or through std; the
// filesystem's through its namespace; a library's from anywhere, a table of
// its functions too.
enum class Policy { System, Filesystem, Library };

struct CallRule {
    std::string_view name;
    const char* kind;
    Policy policy;
    int arguments = -1;  // the system call's, for an unqualified call; -1: any
};

const CallRule kCalls[] = {
    {"fopen", kCFile, Policy::System},  {"fopen64", kCFile, Policy::System},
    {"freopen", kCFile, Policy::System}, {"fdopen", kCFile, Policy::System},
    {"tmpfile", kTemporary, Policy::System, 0}, {"tmpfile64", kTemporary, Policy::System, 0},
    {"mkstemp", kTemporary, Policy::System, 1}, {"mkostemp", kTemporary, Policy::System, 2},
    {"mkstemps", kTemporary, Policy::System, 2}, {"mkostemps", kTemporary, Policy::System, 3},
    {"mkdtemp", kTemporary, Policy::System, 1}, {"tmpnam", kTemporary, Policy::System, 1},
    {"tempnam", kTemporary, Policy::System, 2},
    {"remove", kEntry, Policy::System, 1}, {"rename", kEntry, Policy::System, 2},
    {"renameat", kEntry, Policy::System, 4}, {"renameat2", kEntry, Policy::System, 5},
    {"unlink", kEntry, Policy::System, 1}, {"unlinkat", kEntry, Policy::System, 3},
    {"rmdir", kEntry, Policy::System, 1}, {"mkdir", kEntry, Policy::System, 2},
    {"mkdirat", kEntry, Policy::System, 3}, {"link", kEntry, Policy::System, 2},
    {"linkat", kEntry, Policy::System, 5}, {"symlink", kEntry, Policy::System, 2},
    {"symlinkat", kEntry, Policy::System, 3}, {"mkfifo", kEntry, Policy::System, 2},
    {"mknod", kEntry, Policy::System, 3},
    {"open", kOpen, Policy::System}, {"open64", kOpen, Policy::System},
    {"openat", kOpen, Policy::System}, {"openat64", kOpen, Policy::System},
    {"creat", kOpen, Policy::System, 2}, {"creat64", kOpen, Policy::System, 2},
    {"write", kWrite, Policy::System, 3}, {"pwrite", kWrite, Policy::System, 4},
    {"pwrite64", kWrite, Policy::System, 4}, {"writev", kWrite, Policy::System, 3},
    {"pwritev", kWrite, Policy::System, 4}, {"pwritev2", kWrite, Policy::System, 5},
    {"sendfile", kWrite, Policy::System, 4}, {"copy_file_range", kWrite, Policy::System, 6},
    {"truncate", kCut, Policy::System, 2}, {"ftruncate", kCut, Policy::System, 2},
    {"fallocate", kCut, Policy::System, 4}, {"posix_fallocate", kCut, Policy::System, 3},
    {"copy", kFilesystem, Policy::Filesystem}, {"copy_file", kFilesystem, Policy::Filesystem},
    {"copy_symlink", kFilesystem, Policy::Filesystem}, {"create_directory", kFilesystem, Policy::Filesystem},
    {"create_directories", kFilesystem, Policy::Filesystem}, {"create_hard_link", kFilesystem, Policy::Filesystem},
    {"create_symlink", kFilesystem, Policy::Filesystem},
    {"create_directory_symlink", kFilesystem, Policy::Filesystem},
    {"remove", kFilesystem, Policy::Filesystem}, {"remove_all", kFilesystem, Policy::Filesystem},
    {"rename", kFilesystem, Policy::Filesystem}, {"resize_file", kFilesystem, Policy::Filesystem},
    {"sqlite3_open", kSqlite, Policy::Library}, {"sqlite3_open16", kSqlite, Policy::Library},
    {"sqlite3_open_v2", kSqlite, Policy::Library},
    {"sqlite3_vfs_register", kVfs, Policy::Library}, {"sqlite3_vfs_find", kVfs, Policy::Library},
    {"avio_open", kLibrary, Policy::Library}, {"avio_open2", kLibrary, Policy::Library},
    {"cairo_surface_write_to_png", kLibrary, Policy::Library},
    {"stbi_write_png", kLibrary, Policy::Library}, {"stbi_write_bmp", kLibrary, Policy::Library},
    {"stbi_write_tga", kLibrary, Policy::Library}, {"stbi_write_jpg", kLibrary, Policy::Library},
    {"stbi_write_hdr", kLibrary, Policy::Library},
    {"xmlSaveFile", kLibrary, Policy::Library}, {"xmlSaveFileEnc", kLibrary, Policy::Library},
    {"xmlSaveFormatFile", kLibrary, Policy::Library}, {"xmlSaveFormatFileEnc", kLibrary, Policy::Library},
    {"xmlSaveToFilename", kLibrary, Policy::Library}, {"xmlNewTextWriterFilename", kLibrary, Policy::Library},
    {"htmlSaveFile", kLibrary, Policy::Library}, {"htmlSaveFileEnc", kLibrary, Policy::Library},
    {"htmlSaveFileFormat", kLibrary, Policy::Library},
    {"BIO_new_file", kLibrary, Policy::Library},
    {"zipOpen", kLibrary, Policy::Library}, {"zipOpen64", kLibrary, Policy::Library},
    {"zipOpen2", kLibrary, Policy::Library}, {"zipOpen2_64", kLibrary, Policy::Library},
};

// The names that write wherever they stand (a type, a library's option).
const std::pair<std::string_view, const char*> kNames[] = {
    {"ofstream", kStream},      {"wofstream", kStream},         {"basic_ofstream", kStream},
    {"fstream", kStream},       {"wfstream", kStream},          {"basic_fstream", kStream},
    {"filebuf", kStream},       {"wfilebuf", kStream},          {"basic_filebuf", kStream},
    {"SQLITE_OPEN_URI", kSqlite},  // a URI's "vfs=" would name another VFS
    {"CURLOPT_COOKIEJAR", kLibrary},
};

// The headers of the libraries' own file writers, by the end of their path.
const std::string_view kHeaders[] = {"minizip/zip.h"};

// Whether an unqualified name is the filesystem's beyond doubt (no other
// library's function has its name).
bool onlyTheFilesystems(std::string_view name) {
    return name != "copy" && name != "remove" && name != "rename";
}

// Whether `mode`, a C library's mode argument, only reads: a text starting with 'r', without '+'.
bool readsOnly(const std::string& mode) {
    const std::string m = trimmed(mode);
    return m.size() >= 3 && m.front() == '"' && m[1] == 'r' && m.find('+') == std::string::npos;
}

// Every word of the code that is `name` as a whole, not part of a longer one.
std::vector<std::size_t> wordsNamed(const std::string& code, std::string_view name) {
    std::vector<std::size_t> out;
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
        if (at > 0 && isWordChar(code[at - 1])) continue;
        const std::size_t end = at + name.size();
        if (end < code.size() && isWordChar(code[end])) continue;
        out.push_back(at);
    }
    return out;
}

bool holdsWord(const std::string& text, std::string_view word) { return !wordsNamed(text, word).empty(); }

// Whether `text` names one of open(2)'s flags (O_...).
bool namesAFlag(const std::string& text) {
    for (std::size_t at = text.find("O_"); at != std::string::npos; at = text.find("O_", at + 1))
        if (at == 0 || !isWordChar(text[at - 1])) return true;
    return false;
}

// Whether open(2)'s `flags` only read: O_RDONLY (or O_PATH) without a flag that writes.
bool opensToRead(const std::string& flags) {
    for (std::string_view writes : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
        if (holdsWord(flags, writes)) return false;
    return holdsWord(flags, "O_RDONLY") || holdsWord(flags, "O_PATH");
}

// Whether the call `rule`, reached as `reach` with `args`, writes around the seam.
bool writes(const CallRule& rule, const Reach& reach, const std::optional<std::vector<std::string>>& args,
            const std::set<std::string>& filesystemNames) {
    // A library's function may be called through a table of the library opened on demand (`c.cairo_...(`).
    if (reach.how == Reach::Member && rule.policy != Policy::Library) return false;
    const int count = args ? static_cast<int>(args->size()) : -1;
    switch (rule.policy) {
        case Policy::System:
            if (reach.how == Reach::Qualified && reach.qualifier != "std") return false;
            if (reach.how == Reach::Unqualified && (reach.declared || (rule.arguments >= 0 && count != rule.arguments)))
                return false;
            if (reach.how == Reach::Qualified && rule.name == "remove" && count != 1) return false;  // the algorithm
            break;
        case Policy::Filesystem:
            if (reach.how == Reach::Qualified) {
                if (!filesystemNames.contains(reach.qualifier)) return false;
            } else if (reach.how == Reach::Global || reach.declared || !onlyTheFilesystems(rule.name)) {
                return false;
            }
            break;
        case Policy::Library:
            if (reach.how == Reach::Unqualified && reach.declared) return false;
            break;
    }
    if (rule.kind == kCFile) return !(args && args->size() >= 2 && readsOnly((*args)[1]));
    if (rule.kind == kOpen && rule.arguments < 0) {
        const std::size_t at = rule.name.starts_with("openat") ? 2 : 1;
        // Unqualified, the system's open names its flags (another `open` of the class is called).
        if (reach.how == Reach::Unqualified && !(args && args->size() > at && namesAFlag((*args)[at]))) return false;
        return !(args && args->size() > at && opensToRead((*args)[at]));
    }
    if (rule.name == "sqlite3_open_v2") return !(args && args->size() == 4 && (*args)[3].find("sqliteVfsName") != std::string::npos);
    return true;
}

// The alias that `namespace ALIAS = std::filesystem;` gives, read from just
// after the word `namespace` at `at`; none for any other namespace.
std::optional<std::string> filesystemAlias(const std::string& code, std::size_t at) {
    std::string compact;  // the declaration without its blanks, up to its ';'
    for (; at < code.size() && code[at] != ';' && code[at] != '{' && compact.size() < 64; ++at)
        if (!std::isspace(static_cast<unsigned char>(code[at]))) compact += code[at];
    const auto equals = compact.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    const std::string target = compact.substr(equals + 1);
    if (target != "std::filesystem" && target != "::std::filesystem") return std::nullopt;
    return compact.substr(0, equals);
}

int lineAt(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

void checkFile(const fs::path& file, const std::string& relative, std::vector<WriteAround>& out) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const Source s = readSource(text);
    std::vector<WriteAround> found;

    // The headers, from the include lines.
    std::istringstream lines(s.literal);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        if (auto include = parseInclude(line))
            for (auto header : kHeaders)
                if (include->path == header || include->path.ends_with("/" + std::string(header)))
                    found.push_back({relative, number, include->path, kHeader});

    // The names of std::filesystem here: its own, the aliases the file gives
    // it, and the one a header of ours gives its includers (`namespace fs =
    // std::filesystem;`).
    std::set<std::string> filesystemNames = {"filesystem", "fs"};
    for (std::size_t at : wordsNamed(s.code, "namespace"))
        if (auto alias = filesystemAlias(s.code, at + 9)) filesystemNames.insert(*alias);

    for (const auto& [name, kind] : kNames)
        for (std::size_t at : wordsNamed(s.code, name))
            if (reachOf(s.code, at).how != Reach::Member)
                found.push_back({relative, lineAt(text, at), std::string(name), kind});
    for (std::string_view mode : {"out", "app", "trunc"})
        for (std::size_t at : wordsNamed(s.code, mode)) {
            const Reach reach = reachOf(s.code, at);
            if (reach.how == Reach::Qualified && (reach.qualifier == "ios" || reach.qualifier == "ios_base"))
                found.push_back({relative, lineAt(text, at), "ios::" + std::string(mode), kStreamMode});
        }

    for (const CallRule& rule : kCalls)
        for (std::size_t at : wordsNamed(s.code, rule.name)) {
            std::size_t open = at + rule.name.size();
            while (open < s.code.size() && std::isspace(static_cast<unsigned char>(s.code[open]))) ++open;
            if (open >= s.code.size() || s.code[open] != '(') continue;
            if (writes(rule, reachOf(s.code, at), argumentsAt(s, open), filesystemNames))
                found.push_back({relative, lineAt(text, at), std::string(rule.name), rule.kind});
        }
    std::sort(found.begin(), found.end(), [](const WriteAround& a, const WriteAround& b) {
        return std::tie(a.line, a.name) < std::tie(b.line, b.name);
    });
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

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
