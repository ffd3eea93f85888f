#pragma once
// Small text helpers for the one-line descriptions of views, alerts and web
// views in screen dumps and transcripts.

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/text/TextEscape.h"

namespace platform::ui {

// The text in double quotes, with quotes, backslashes and control characters
// escaped so that one description stays on one line.
inline std::string quoteText(const std::string& text) { return platform::quoteText(text); }

// What a secure field shows: one dot per character, never the text.
inline std::string secureDots(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += "\u2022";  // count UTF-8 lead bytes only
    return out;
}

// A number with at most three decimals, trailing zeros dropped.
inline std::string formatNumber(double v) {
    if (std::isnan(v)) return "nan";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace platform::ui
