/*
 * Formats rectangles and colours for dumps and turns hue, saturation and brightness into RGB.
 * Numbers pass through number() so dumps carry no "-0" or "2.50", and colour components pass
 * through byte(), which clamps them before scaling to 0–255.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text/TextPieces.h"

namespace platform::ui {

namespace {

// Whole numbers print without decimals; others with at most two, trailing zeros dropped.
std::string number(double v) {
    if (std::isnan(v)) return "nan";
    if (v == 0) return "0";  // also turns -0 into 0
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        return platform::formatNumber(v, 0);
    }
    // Example: 2.5 gives "2.50", then "2.5"; 3.001 gives "3.00", then "3." and finally "3".
    std::string s = platform::formatNumber(v, 2);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.001 rounds to "-0.00", is trimmed to "-0" and so prints as 0.
    if (s == "-0") s = "0";
    return s;
}

int byte(double component) {
    double c = std::clamp(component, 0.0, 1.0);
    // Example: 0.5 gives 127.5, rounded to 128 (0x80); a component outside 0 to 1, such as 1.2,
    // clamps to 255.
    return static_cast<int>(std::lround(c * 255.0));
}

}  // namespace

std::string Rect::toString() const {
    return "(" + number(origin.x) + ", " + number(origin.y) + ", " + number(size.width) + ", " + number(size.height) +
           ")";
}

Color Color::hsb(double hue, double saturation, double brightness, double a) {
    double h = hue - std::floor(hue);  // wrap into [0, 1)
    double s = std::clamp(saturation, 0.0, 1.0);
    double v = std::clamp(brightness, 0.0, 1.0);
    if (s == 0) return rgba(v, v, v, a);
    double sector = h * 6.0;
    // The % 6 matters when h rounds up to 1.0, as for a hue of -1e-20: the sector is then 6 and
    // falls back to red's sector 0. Example: hue 1.25 at full saturation and brightness gives h
    // 0.25, sector 1.5, i 1, f 0.5 and q 0.5, so rgba(0.5, 1, 0).
    int i = static_cast<int>(std::floor(sector)) % 6;
    double f = sector - std::floor(sector);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return rgba(v, t, p, a);
        case 1: return rgba(q, v, p, a);
        case 2: return rgba(p, v, t, a);
        case 3: return rgba(p, q, v, a);
        case 4: return rgba(t, p, v, a);
        default: return rgba(v, p, q, a);
    }
}

bool Color::sameColor(const Color& o, double tolerance) const {
    return std::fabs(red - o.red) <= tolerance && std::fabs(green - o.green) <= tolerance &&
           std::fabs(blue - o.blue) <= tolerance && std::fabs(alpha - o.alpha) <= tolerance;
}

std::string Color::toString() const {
    char buf[16];
    // Opacity is judged after rounding: alpha 0.999 becomes 255 and prints as "#rrggbb".
    if (byte(alpha) == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(red), byte(green), byte(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(red), byte(green), byte(blue), byte(alpha));
    return buf;
}

}  // namespace platform::ui
