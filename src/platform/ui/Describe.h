#pragma once
// Small text helpers for the one-line descriptions of views, alerts and web
// views in screen dumps and transcripts.

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Geometry.h"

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
    std::string s = platform::formatNumber(v, 3);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

inline const char* alignmentName(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left: return "left";
        case TextAlignment::Center: return "center";
        case TextAlignment::Right: return "right";
        case TextAlignment::Justified: return "justified";
        case TextAlignment::Natural: break;
    }
    return "natural";
}

// How a text is drawn, for dump lines: "color=#000000 font=System 17 align=natural"
// (no colour: the platform's own, not shown). A font name with blanks is quoted.
inline std::string textStyle(const OptColor& color, const Font& font, TextAlignment alignment) {
    std::string style = color ? "color=" + color->toString() + " " : "";
    bool blank = font.name.find(' ') != std::string::npos || font.name.empty();
    style += "font=" + (blank ? quoteText(font.name) : font.name) + " " + formatNumber(font.size);
    return style + " align=" + alignmentName(alignment);
}

}  // namespace platform::ui
