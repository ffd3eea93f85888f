/*
 * Finds the screen classes by reading source text, not by compiling it. tokens strips comments,
 * literals and preprocessor lines from each .h and .cpp. readClassHeads walks the tokens with a
 * stack of namespace, class and other scopes, and records each class defined outside a function:
 * its qualified name, enclosing scope, written bases and whether it declares a pure virtual.
 * screenClassesOfTheSources indexes these heads by name and resolves each base from the innermost
 * scope outward, with memoized recursion deciding which classes reach
 * platform::ui::ViewController. qualifiedClassName demangles a live screen's dynamic type so it
 * can be compared with those names.
 */
#include "ScreenClasses.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "platform/ui/ViewController.h"
#include "support/TempFiles.h"

namespace tovimar::test {

namespace fs = std::filesystem;

namespace {

// The source's words and marks, without comments, literals and preprocessor lines.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    // A '#' starts a preprocessor line only before any other token on its line; elsewhere it
    // becomes a one-character token.
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A backslash skips the character after it, so a line ending in a backslash continues into
        // the next one.
        if (lineStart && c == '#') {
            // A preprocessor line, with its continuations.
            while (i < text.size() && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            continue;
        }
        lineStart = false;
        // The newline is left in place, so the next pass sets lineStart again.
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {
            // A raw string: R"delimiter( ... )delimiter".
            const auto open = text.find('(', i);
            // The delimiter lies between R" and '(': for R"x(ab)x" the close is )x". Without a '('
            // the rest of the text is skipped.
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const auto end = open == std::string::npos ? std::string::npos : text.find(close, open);
            i = end == std::string::npos ? text.size() : end + close.size();
        } else if (c == '"' || c == '\'') {
            // Steps past the opening quote, scans with escapes skipped, then steps past the
            // closing quote.
            ++i;
            while (i < text.size() && text[i] != c) i += text[i] == '\\' ? 2 : 1;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const auto start = i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
            out.push_back(text.substr(start, i - start));
        } else if (text.compare(i, 2, "::") == 0) {
            out.emplace_back("::");
            i += 2;
        } else {
            // Every other character is its own token, digits included: "10" becomes "1" and "0".
            out.emplace_back(1, c);
            ++i;
        }
    }
    return out;
}

bool isWord(const std::string& t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

struct ClassHead {
    std::string name;                // qualified
    std::vector<std::string> scope;  // the namespaces and classes it sits in
    std::vector<std::string> bases;  // as written ("platform::ui::ViewController", "ui::ViewController")
    bool abstract = false;           // it declares a pure virtual function: no screen on its own
};

// The bases written between a class head's ':' and its '{': each without its
// access, `virtual` and template arguments.
std::vector<std::string> basesOf(const std::vector<std::string>& t, std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    std::string current;
    // depth counts open '<' and '(' tokens, so template and call arguments are dropped, along with
    // the closing mark itself. For example, "public Delegate < int >" yields "Delegate" and
    // "public ui :: ViewController" yields "ui::ViewController".
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::string& w = t[i];
        if (w == "<" || w == "(") ++depth;
        if (w == ">" || w == ")") --depth;
        if (depth > 0 || w == ">" || w == ")") continue;
        // Only commas at depth 0 separate bases; commas inside template arguments were skipped
        // above.
        if (w == ",") {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else if (w != "public" && w != "protected" && w != "private" && w != "virtual") {
            current += w;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// Joins the first `count` parts with "::"; a count of 0 gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? "::" : "") + parts[i];
    return out;
}

// Every class defined in `text` with its bases.
void readClassHeads(const std::string& text, std::vector<ClassHead>& out) {
    const auto t = tokens(text);
    enum class Kind { Namespace, Class, Other };
    struct Scope {
        Kind kind;
        std::vector<std::string> names;  // a namespace a::b counts as two
    };
    std::vector<Scope> scopes;
    // Set by a namespace or class head and consumed by the next '{'. A '{' with nothing pending,
    // such as a function body or an enum body, opens an Other scope.
    std::optional<Scope> opening;    // what the next '{' opens
    // Runs in step with the class scopes. An entry of size_t(-1) marks a local class, so the
    // pure-virtual check skips it.
    std::vector<std::size_t> heads;  // for each open class scope, its head in `out` (or none)
    std::size_t pendingHead = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string& w = t[i];
        // "...) [const] [override] = 0;" in a class's own scope: a pure virtual function.
        if (w == "=" && i + 2 < t.size() && t[i + 1] == "0" && t[i + 2] == ";" && !scopes.empty() &&
            scopes.back().kind == Kind::Class && !heads.empty() && heads.back() < out.size()) {
            // Walks back over trailing qualifiers and requires a ')'. So `int count = 0;` does not
            // mark the class, since the token before '=' is "count".
            std::size_t j = i;
            while (j > 0 && (t[j - 1] == "const" || t[j - 1] == "override" || t[j - 1] == "noexcept")) --j;
            if (j > 0 && t[j - 1] == ")") out[heads.back()].abstract = true;
        }
        // `namespace a::b {` collects "a" and "b", because isWord skips "::". An alias such as
        // `namespace x = y;` stops at '=' and opens nothing.
        if (w == "namespace") {
            Scope s{Kind::Namespace, {}};
            std::size_t j = i + 1;
            while (j < t.size() && t[j] != "{" && t[j] != "=" && t[j] != ";") {
                if (isWord(t[j])) s.names.push_back(t[j]);
                ++j;
            }
            if (j < t.size() && t[j] == "{") {
                // This spelling matches what the demangler prints for unnamed namespaces.
                if (s.names.empty()) s.names.emplace_back("(anonymous namespace)");
                opening = s;
                // The loop's increment then lands on the '{', which pushes this scope.
                i = j - 1;
            }
            continue;
        }
        if ((w == "class" || w == "struct") && !(i > 0 && (t[i - 1] == "enum" || t[i - 1] == "friend")) &&
            i + 1 < t.size() && isWord(t[i + 1])) {
            // A definition needs ':' or '{' after the name and an optional final. A forward
            // declaration or a template parameter such as `class T>` fails this test.
            std::size_t j = i + 2;
            if (j < t.size() && t[j] == "final") ++j;
            if (j < t.size() && (t[j] == ":" || t[j] == "{")) {
                std::size_t open = j;
                while (open < t.size() && t[open] != "{" && t[open] != ";") ++open;
                // A ';' before any '{' means there was no definition.
                if (open < t.size() && t[open] == "{") {
                    // Inside a function body the class is not recorded, but it still pushes a
                    // class scope so the braces stay balanced.
                    bool local = false;
                    std::vector<std::string> scope;
                    for (const auto& s : scopes) {
                        if (s.kind == Kind::Other) local = true;
                        scope.insert(scope.end(), s.names.begin(), s.names.end());
                    }
                    std::size_t index = static_cast<std::size_t>(-1);
                    if (!local) {
                        ClassHead head;
                        head.scope = scope;
                        scope.push_back(t[i + 1]);
                        // For example, scopes tovimar and (anonymous namespace) with the name
                        // Hidden give "tovimar::(anonymous namespace)::Hidden". A nested Row
                        // inside Player gives "platform::media::Player::Row".
                        head.name = joined(scope, scope.size());
                        if (t[j] == ":") head.bases = basesOf(t, j + 1, open);
                        index = out.size();
                        out.push_back(std::move(head));
                    }
                    opening = Scope{Kind::Class, {t[i + 1]}};
                    pendingHead = index;
                    // The loop resumes at the '{', so the base list is not read again as class
                    // heads.
                    i = open - 1;
                    continue;
                }
            }
        }
        if (w == "{") {
            scopes.push_back(opening.value_or(Scope{Kind::Other, {}}));
            if (scopes.back().kind == Kind::Class) heads.push_back(pendingHead);
            opening.reset();
        } else if (w == "}") {
            // heads is popped only for a class scope, matching the push when the '{' opened it.
            if (!scopes.empty() && scopes.back().kind == Kind::Class && !heads.empty()) heads.pop_back();
            if (!scopes.empty()) scopes.pop_back();
        } else if (w == ";") {
            opening.reset();
        }
    }
}

// The class a base written as `written` in `scope` names: looked for from the
// innermost scope out, as the compiler looks.
std::string resolve(const std::string& written, const std::vector<std::string>& scope,
                    const std::map<std::string, const ClassHead*>& classes) {
    const std::string name = written.starts_with("::") ? written.substr(2) : written;
    // Tries the longest scope prefix first. For "ui::ViewController" written in platform::media,
    // it tries platform::media::ui::ViewController, then platform::ui::ViewController, and finally
    // the bare name.
    for (std::size_t n = scope.size() + 1; n-- > 0;) {
        const std::string candidate = n == 0 ? name : joined(scope, n) + "::" + name;
        if (classes.contains(candidate)) return candidate;
    }
    // A name found nowhere is returned as written, so a fully qualified root still matches by its
    // text.
    return name;
}

}  // namespace

std::set<std::string> screenClassesOfTheSources(const fs::path& sources) {
    std::vector<ClassHead> heads;
    std::error_code ec;
    // A directory error ends the walk quietly, leaving whatever heads were read so far.
    for (fs::recursive_directory_iterator it(sources, ec), end; !ec && it != end; it.increment(ec)) {
        const auto ext = it->path().extension();
        if (it->is_regular_file(ec) && (ext == ".h" || ext == ".cpp"))
            readClassHeads(readFileOrEmpty(it->path()), heads);
    }
    std::map<std::string, const ClassHead*> classes;
    // If two files define the same qualified name, the later head wins. The pointers stay valid
    // because heads no longer grows.
    for (const auto& head : heads) classes[head.name] = &head;

    const std::string root = "platform::ui::ViewController";
    std::map<std::string, bool> isScreen{{root, true}};
    std::function<bool(const std::string&)> derives = [&](const std::string& name) -> bool {
        if (auto known = isScreen.find(name); known != isScreen.end()) return known->second;
        // Marking the class false before recursing makes a cycle answer false instead of looping.
        isScreen[name] = false;  // a cycle (none in valid code) ends here
        auto it = classes.find(name);
        bool screen = false;
        if (it != classes.end())
            for (const auto& base : it->second->bases)
                if (derives(resolve(base, it->second->scope, classes))) screen = true;
        // A class is a screen if any resolved base is one. Names outside the sources, other than
        // the root, stay false.
        return isScreen[name] = screen;
    };
    // Abstract classes are left out of the result but still pass screenhood down: Made derives
    // through the abstract Base.
    std::set<std::string> out;
    for (const auto& [name, head] : classes)
        if (name != root && !head->abstract && derives(name)) out.insert(name);
    return out;
}

std::string qualifiedClassName(const platform::ui::ViewController& screen) {
    // typeid on a reference to a polymorphic object gives its dynamic type, the most derived
    // screen class.
    const char* mangled = typeid(screen).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed here with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // On failure the mangled name is returned. The string is copied before the buffer is freed.
    return status == 0 && demangled ? demangled.get() : mangled;
}

}  // namespace tovimar::test
