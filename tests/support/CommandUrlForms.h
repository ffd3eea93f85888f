#pragma once
// The command table's commands as URLs generated from their rows alone: each
// scheme of each row, with a payload of the row's marker, separator and
// number of fields (fields of the form "q=N", which every shape rule takes).
// A new row is covered without a line of the tests that use these.

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "router/CommandTable.h"

namespace tovimar::test {

// One command of the table: a row and one of its schemes (row 82 takes five).
struct Command {
    const router::CommandRow* row;
    std::string_view scheme;

    int number() const { return row->number; }
    std::string_view separator() const { return row->separator; }
    // The row's least count of fields, or more where its shape rule asks for
    // more: the mail command needs its five fields when mail can be sent (as it
    // can in these tests).
    std::size_t needs() const { return scheme == "mailwithrecipientsubjectbodyccbcc" ? 5 : row->minFields; }
};

inline void PrintTo(const Command& c, std::ostream* out) { *out << c.scheme; }

inline std::vector<Command> everyCommand() {
    std::vector<Command> all;
    for (const auto& row : router::commandTable())
        for (auto scheme : row.schemes) all.push_back({&row, scheme});
    return all;
}

inline std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(separator) : "") + parts[i];
    return out;
}

inline bool wholeUrl(const Command& c) {
    return c.row->source == router::PayloadSource::WholeUrl || c.row->source == router::PayloadSource::WholeUrlAscii;
}
inline bool readsPayload(const Command& c) {
    return c.row->source == router::PayloadSource::Marker || c.row->source == router::PayloadSource::BlankedMarker;
}
// Whether the payload is split into fields.
inline bool hasFields(const Command& c) {
    return c.row->source != router::PayloadSource::None && !c.separator().empty();
}

// The URL up to where the payload starts: the scheme, and the marker when the
// scheme does not carry it.
inline std::string prefix(const Command& c) {
    std::string p = std::string(c.scheme) + ":";
    if (readsPayload(c) && p.find(c.row->marker) == std::string::npos) p += c.row->marker;
    return p;
}

// `n` fields that satisfy every command's own shape rules.
inline std::vector<std::string> fields(const Command& c, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("q=" + std::to_string(i));
    if (c.scheme == "rssfeed" && n > 0) out[0] = "http%3A%2F%2Ffeed.test%23%23%23Title";
    return out;
}

// The separator as a URL holds it when the whole URL is decoded before it is split.
inline std::string escapedSeparator(std::string_view separator) {
    std::string out;
    for (char ch : separator) out += ch == '<' ? "%3C" : ch == '>' ? "%3E" : std::string(1, ch);
    return out;
}

inline std::string commandUrl(const Command& c, std::size_t n) {
    if (c.row->source == router::PayloadSource::WholeUrlAscii)
        return std::string(c.scheme) + ":" + join(fields(c, n), escapedSeparator(c.separator()));
    if (wholeUrl(c)) return std::string(c.scheme) + "://send?text=q%3D1";
    return prefix(c) + join(fields(c, n), c.separator());
}

// The URL with every field the command needs (one at least).
inline std::string fullCommandUrl(const Command& c) { return commandUrl(c, std::max<std::size_t>(c.needs(), 1)); }

}  // namespace tovimar::test
